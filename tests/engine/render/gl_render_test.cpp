/*
 * Draws small scenes through the GLES backend into an offscreen window and checks single pixels of
 * the result. SetUp gives each test a fresh world, renderer and camera, while the window is shared
 * by the suite. A test adds objects, captures a picture and looks up the pixel where the camera
 * projects a known world point. Other tests count buffer uploads or write PNG files, and the last
 * one checks the window's fallback to offscreen.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"
#include "engine/render/ui_drawing.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/navigation.h"
#include "engine/ui/rect_transform.h"

#include <stb/stb_image.h>

namespace {

using namespace engine;

// Pictures the tests write, kept under this build's folder for a look after a failure.
std::filesystem::path outputDir() {
    return std::filesystem::path(PACERUN_BINARY_DIR) / "test-output" / "render";
}
using namespace engine::render;

constexpr int kWidth = 320, kHeight = 240;
constexpr Color kBackground{0, 0, 0.5f, 1};

// One offscreen GL surface for the whole suite: the context lives as long as the process.
class GlRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window = platform::SdlWindow::open(
            {kWidth, kHeight, "render test", platform::WindowMode::Offscreen, false});
    }
    // The fixtures, and the backends their worlds own, are gone by now, so the window outlives
    // what was drawn with it.
    static void TearDownTestSuite() { window.reset(); }

    void SetUp() override {
        // A failed assertion in SetUp skips the test body, so the tests below can use the window,
        // renderer and camera without checking them.
        ASSERT_TRUE(window) << "no offscreen GLES 3 surface";
        auto backend = gl::GlBackend::create();
        ASSERT_TRUE(backend);
        // A plain pointer into the world, which owns the system; it is valid as long as the
        // fixture.
        renderer = &world.addSystem<RenderSystem>(std::move(backend));
        renderer->setSurface(window->surface());
        enableUiDrawing(*renderer);
        // Light straight along the view, ambient plus diffuse = 1: faces towards the camera show
        // their material colour exactly.
        Environment& env = renderer->environment();
        env.lightDirection = {0, 0, 1};
        env.lightColor = {1, 1, 1, 1};
        env.lightIntensity = 0.7f;
        env.ambient = {0.3f, 0.3f, 0.3f, 1};
        env.fog = false;
        world.loadSceneNow({"gl", [](World&) {}});
        GameObject& c = world.createObject("Main Camera");
        c.setTag("MainCamera");
        camera = &c.addComponent<Camera>();
        camera->background = kBackground;
    }

    MeshRenderer& add(const std::string& name, MeshRef mesh, Vec3 position, Color color) {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(position);
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = std::move(mesh);
        // Each renderer gets a material made for it here, so a test can change the texture or
        // lighting of one object alone.
        r.material = Material::make(color);
        return r;
    }

    Image capture() {
        auto image = renderer->capture(world);
        // A failed capture marks the test as failed but does not stop it; the caller then gets an
        // empty Image.
        EXPECT_TRUE(image);
        return image ? *image : Image{};
    }
    // The pixel where a world point lands (image rows run top-down).
    static Color at(const Image& image, Vec2 screen) {
        // Screen y counts up from the bottom and rows count down from the top: y = 60.7 is cut to
        // 60 and read from row 239 - 60 = 179.
        return image.pixel(static_cast<int>(screen.x), kHeight - 1 - static_cast<int>(screen.y));
    }
    // Allows about 15 of 255 steps per channel for rounding and shading. Alpha is not compared.
    static bool near(Color a, Color b, float tolerance = 0.06f) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }

    static inline std::unique_ptr<platform::SdlWindow> window;
    World world;
    RenderSystem* renderer = nullptr;
    Camera* camera = nullptr;
};

std::string describe(Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

TEST_F(GlRender, BoxesAndTextLandWhereTheCameraSeesThemInThePng) {
    add("right box", Mesh::box(), {1.5f, 0, 6}, {1, 0, 0, 1});
    add("left box", Mesh::box(), {-1.5f, 0, 6}, {0, 1, 0, 1});
    GameObject& label = world.createObject("label");
    label.transform().setPosition({0, 1.8f, 6});
    auto& text = label.addComponent<TextMesh>();
    text.text = "Rd";
    text.fontSize = 10;  // one world unit per line
    text.color = {1, 1, 1, 1};

    const auto path = outputDir() / "scene.png";
    // Removes the picture of an earlier run, which would otherwise let the test pass without a new
    // one being written.
    std::filesystem::remove(path);
    ASSERT_TRUE(renderer->screenshot(world, path));
    int w = 0, h = 0, n = 0;
    // The 4 asks for RGBA whatever the file holds. The buffer is therefore w * h * 4 bytes, while
    // n reports the channel count of the file.
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    // The vector copies the pixels, so the buffer from stb can be freed right after.
    Image png{w, h, std::vector<std::uint8_t>(data, data + w * h * 4)};
    stbi_image_free(data);
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);

    const Vec2 right = camera->worldToScreenPoint({1.5f, 0, 6});
    const Vec2 left = camera->worldToScreenPoint({-1.5f, 0, 6});
    EXPECT_GT(right.x, kWidth / 2);  // +x on the right of the picture
    EXPECT_TRUE(near(at(png, right), {1, 0, 0, 1})) << describe(at(png, right));
    EXPECT_TRUE(near(at(png, left), {0, 1, 0, 1})) << describe(at(png, left));
    EXPECT_TRUE(near(at(png, camera->worldToScreenPoint({0, -1.5f, 6})), kBackground));

    // The text's block: some white glyph pixels, background between and around them.
    const Vec2 textCentre = camera->worldToScreenPoint({0, 1.8f, 6});
    // Both kinds of pixel are counted over 61 by 31 = 1891 positions. A solid white block would
    // fail on the background count and missing text on the white one, without fixing the exact
    // glyph shapes.
    int white = 0, background = 0;
    for (int dy = -15; dy <= 15; ++dy)
        for (int dx = -30; dx <= 30; ++dx) {
            const Color c = at(png, textCentre + Vec2{dx, dy});
            white += near(c, {1, 1, 1, 1}, 0.1f);
            background += near(c, kBackground);
        }
    EXPECT_GT(white, 100);
    EXPECT_GT(background, 100);
    EXPECT_TRUE(near(at(png, textCentre + Vec2{0, 40}), kBackground));
}

TEST_F(GlRender, OnlyOutwardFacesAreDrawn) {
    // The camera sits inside a big box: its faces all point away, so they are culled.
    add("room", Mesh::box(Vec3{4}), {0, 0, 0}, {1, 0, 0, 1});
    // The near face of this box is at z = 4.5, behind the room's wall at z = 2. Green in the
    // middle of the picture therefore shows that the wall was not drawn over it.
    add("ahead", Mesh::box(), {0, 0, 5}, {0, 1, 0, 1});
    // The outside box pokes through the room's far wall; its near face is seen, the wall is not.
    const Image image = capture();
    EXPECT_TRUE(near(at(image, {kWidth / 2.0f, kHeight / 2.0f}), {0, 1, 0, 1}));
    // No other box covers this corner, so red here would be the inside of the room.
    EXPECT_TRUE(near(at(image, {10, 10}), kBackground)) << describe(at(image, {10, 10}));
}

TEST_F(GlRender, AMeshMarkedDirtyIsUploadedAgain) {
    MeshRenderer& r = add("strip", Mesh::quad(1, 1), {0, 0, 5}, {1, 1, 0, 1});
    Mesh& mesh = r.ownMesh();
    mesh.dynamic = true;
    for (Vec3& v : mesh.vertices) v.x += 1.5f;
    mesh.markDirty();
    Image image = capture();
    EXPECT_TRUE(near(at(image, camera->worldToScreenPoint({1.5f, 0, 5})), {1, 1, 0, 1}));
    // Moves the quad from +1.5 to -1.5. The vertices were uploaded by the first capture, so
    // without a new upload the yellow would stay on the right.
    for (Vec3& v : mesh.vertices) v.x -= 3;
    mesh.markDirty();
    image = capture();
    EXPECT_TRUE(near(at(image, camera->worldToScreenPoint({-1.5f, 0, 5})), {1, 1, 0, 1}));
    EXPECT_TRUE(near(at(image, camera->worldToScreenPoint({1.5f, 0, 5})), kBackground));
}

TEST_F(GlRender, ADynamicMeshIsRewrittenInPlaceWithoutSendingItsTrianglesAgain) {
    // The upload counters are read from the GL backend itself, so the test needs that concrete
    // type.
    auto* gl = dynamic_cast<gl::GlBackend*>(&renderer->backend());
    ASSERT_TRUE(gl);
    MeshRenderer& r = add("patch", Mesh::quad(1, 1), {0, 0, 5}, {1, 1, 0, 1});
    Mesh& mesh = r.ownMesh();
    mesh.dynamic = true;
    capture();
    // A copy, so the later captures can be compared with the counts after the first upload.
    const auto first = gl->uploadStats();

    // Vertices only: the vertex buffer is rewritten, nothing new is made, the indices stay.
    for (Vec3& v : mesh.vertices) v.x += 1.5f;
    mesh.markVerticesDirty();
    Image image = capture();
    EXPECT_TRUE(near(at(image, camera->worldToScreenPoint({1.5f, 0, 5})), {1, 1, 0, 1}));
    EXPECT_EQ(gl->uploadStats().allocations, first.allocations);
    EXPECT_EQ(gl->uploadStats().updates, first.updates + 1);

    // A frame without changes uploads nothing.
    capture();
    EXPECT_EQ(gl->uploadStats().updates, first.updates + 1);

    // Changed triangles (same count) go up too, still in place.
    std::vector<std::uint32_t>& indices = mesh.indices.edit();
    // Swapping two corners of a triangle reverses its winding. With both halves turned, the whole
    // quad faces away and is culled, which makes the index upload visible as background.
    std::swap(indices[1], indices[2]);  // turns the quad's first half away
    std::swap(indices[4], indices[5]);
    mesh.markDirty();
    image = capture();
    EXPECT_TRUE(near(at(image, camera->worldToScreenPoint({1.5f, 0, 5})), kBackground));
    EXPECT_EQ(gl->uploadStats().allocations, first.allocations);
    // One update came from the vertex change above; markDirty adds two, one for the vertices and
    // one for the indices.
    EXPECT_EQ(gl->uploadStats().updates, first.updates + 3);

    // More vertices need new storage, once.
    mesh.vertices.push_back({0, 0, 0});
    // Normals and UVs grow along with the vertices, so the arrays keep one entry per vertex. No
    // triangle uses the new vertex.
    mesh.normals.push_back({0, 0, -1});
    mesh.uvs.edit().push_back({0, 0});
    mesh.markVerticesDirty();
    capture();
    // Only the vertex buffer has to grow; the index count is unchanged and its storage stays.
    EXPECT_EQ(gl->uploadStats().allocations, first.allocations + 1);
}

TEST_F(GlRender, AMeshThatTurnsDynamicGetsDynamicStorageOnce) {
    auto* gl = dynamic_cast<gl::GlBackend*>(&renderer->backend());
    ASSERT_TRUE(gl);
    MeshRenderer& r = add("patch", Mesh::quad(1, 1), {0, 0, 5}, {1, 1, 0, 1});
    capture();  // static storage
    // Taken after the static upload, so the two allocations counted below belong to the change to
    // dynamic storage.
    const auto first = gl->uploadStats();
    Mesh& mesh = r.ownMesh();
    mesh.dynamic = true;
    mesh.markVerticesDirty();
    capture();
    EXPECT_EQ(gl->uploadStats().allocations, first.allocations + 2);  // vertices and indices
    mesh.markVerticesDirty();
    capture();
    // The second change fits the dynamic storage already made, so the count stands still.
    EXPECT_EQ(gl->uploadStats().allocations, first.allocations + 2);
}

TEST_F(GlRender, TextureOffsetFogAndBlobShadow) {
    // A two-colour texture split at u = 0.5; an offset of 0.5 swaps the halves.
    std::vector<std::uint8_t> pixels = {255, 0, 0, 255, 0, 0, 255, 255};
    auto split = Texture::fromPixels("split", 2, 1, pixels);
    // Without smoothing the red and blue texels keep a hard edge and do not blend into each other.
    split->smooth = false;
    MeshRenderer& panel = add("panel", Mesh::quad(2, 1), {-2, 1.2f, 6}, {1, 1, 1, 1});
    panel.material->texture = split;
    // The panel spans x = -3 to -1, so -2.5 samples u = 0.25, the red half. An offset of 0.5 moves
    // that to 0.75, the blue half.
    const Vec2 panelLeft = camera->worldToScreenPoint({-2.5f, 1.2f, 6});
    EXPECT_TRUE(near(at(capture(), panelLeft), {1, 0, 0, 1})) << describe(at(capture(), panelLeft));
    panel.material->setTextureOffset("_MainTex", {0.5f, 0});
    EXPECT_TRUE(near(at(capture(), panelLeft), {0, 0, 1, 1})) << describe(at(capture(), panelLeft));

    // Fog: a far box takes the fog colour.
    Environment& env = renderer->environment();
    env.fog = true;
    env.fogStart = 1;
    env.fogEnd = 10;
    env.fogColor = {1, 1, 0, 1};
    add("far", Mesh::box(Vec3{8}), {10, 0, 40}, {0, 1, 0, 1});
    // The box is 8 deep around z = 40, so its near face is at 36, far beyond fogEnd = 10, and
    // nothing of its green may remain.
    EXPECT_TRUE(near(at(capture(), camera->worldToScreenPoint({10, 0, 36})), {1, 1, 0, 1}));
    // Fog left on would tint the white ground that is compared next.
    env.fog = false;

    // A blob under a raised box darkens the white ground.
    MeshRenderer& ground = add("ground", Mesh::grid(1, 1, 40, 40), {0, -1, 0}, {1, 1, 1, 1});
    // Unlit, so the ground is plain white and any darkening comes from the blob.
    ground.material->lit = false;
    add("raised", Mesh::box(), {2, 0.5f, 6}, {0, 1, 0, 1}).castShadow = true;
    // The renderer learns through this callback where the ground lies below an object. Here it is
    // the flat plane y = -1, and returning true reports that ground was found.
    renderer->setGroundProbe([](Vec3 from, Vec3& point, Vec3& normal) {
        point = {from.x, -1, from.z};
        normal = {0, 1, 0};
        return true;
    });
    const Image shaded = capture();
    const Color under = at(shaded, camera->worldToScreenPoint({2, -1, 6}));
    const Color away = at(shaded, camera->worldToScreenPoint({-1, -1, 6}));
    EXPECT_TRUE(near(away, {1, 1, 1, 1})) << describe(away);
    EXPECT_LT(under.r, away.r - 0.2f) << describe(under);
}

TEST_F(GlRender, UiImagesDrawOverTheSceneAndFill) {
    add("ahead", Mesh::box(Vec3{4}), {0, 0, 5}, {0, 1, 0, 1});
    GameObject& canvasObject = world.createObject("Canvas");
    canvasObject.addComponent<ui::Canvas>();
    GameObject& bar = world.createObject("bar");
    bar.transform().setParent(&canvasObject.transform(), false);
    // Laid out on the default 1920x1080 screen, drawn scaled into the 320x240 surface.
    bar.addComponent<ui::RectTransform>().set(Vec2{0}, Vec2{0}, Vec2{0.5f}, {960, 540}, {480, 270});
    // The canvas is scaled by 320 / 1920 across and 240 / 1080 up, so the bar covers x = 120 to
    // 200 and y = 90 to 150. Half filled it ends at x = 160: pixel 130 is magenta, and pixel 190
    // shows the green box behind.
    auto& image = bar.addComponent<ui::Image>();
    image.color = {1, 0, 1, 1};
    image.type = ui::ImageType::Filled;
    image.fillAmount = 0.5f;
    const Image picture = capture();
    EXPECT_TRUE(near(at(picture, {130, 120}), {1, 0, 1, 1})) << describe(at(picture, {130, 120}));
    EXPECT_TRUE(near(at(picture, {190, 120}), {0, 1, 0, 1})) << describe(at(picture, {190, 120}));
}

TEST_F(GlRender, TheFocusedButtonShowsItsHighlightFrame) {
    auto& navigation = world.addSystem<ui::Navigation>();
    navigation.highlightWidth = 48;  // 8 pixels of the 320x240 surface
    GameObject& canvasObject = world.createObject("Canvas");
    canvasObject.addComponent<ui::Canvas>();
    GameObject& face = world.createObject("Start");
    face.transform().setParent(&canvasObject.transform(), false);
    // 960x540 canvas units around the centre: 160x120 pixels from (80, 60) on the surface.
    face.addComponent<ui::RectTransform>().set(Vec2{0}, Vec2{0}, Vec2{0.5f}, {960, 540},
                                               {960, 540});
    face.addComponent<ui::Image>().color = {0, 0.6f, 0, 1};
    auto& button = face.addComponent<ui::Button>();
    // The face starts at x = 80 and the frame is drawn outside it, 8 pixels wide, from 72 to 80.
    // The border point lies in the middle of that strip and the other point well within the face.
    const Vec2 border{76, 120}, inside{90, 120};
    const Image before = capture();
    // Before the focus the border shows the background, so the highlight colour found later can
    // come only from the frame.
    EXPECT_TRUE(near(at(before, border), kBackground)) << describe(at(before, border));

    ASSERT_TRUE(navigation.focus(world, button));
    const Image focused = capture();
    std::filesystem::create_directories(outputDir());
    EXPECT_TRUE(writePng(outputDir() / "focused_button.png", focused));
    EXPECT_TRUE(near(at(focused, border), navigation.highlightColor))
        << describe(at(focused, border));
    // This point lies below the face, whose lower edge is at y = 60, so the frame is checked on a
    // second side.
    EXPECT_TRUE(near(at(focused, {160, 56}), navigation.highlightColor))
        << describe(at(focused, {160, 56}));
    EXPECT_TRUE(near(at(focused, inside), {0, 0.6f, 0, 1})) << describe(at(focused, inside));
}

TEST_F(GlRender, FramesPresentAndRequestedScreenshotsAreWritten) {
    add("box", Mesh::box(), {0, 0, 4}, {1, 0, 0, 1});
    const auto path = outputDir() / "requested.png";
    std::filesystem::remove(path);
    renderer->requestScreenshot(path);
    LogCapture log;
    // The request alone draws nothing; the picture is written while the world steps. The second
    // step shows that normal presenting goes on afterwards.
    world.step(1.0f / 60);
    world.step(1.0f / 60);
    EXPECT_TRUE(std::filesystem::exists(path));
    // The single box is the one opaque item in the last frame.
    EXPECT_EQ(renderer->lastFrame().opaque.size(), 1u);
    EXPECT_EQ(renderer->screenSize(), Vec2(kWidth, kHeight));
    for (const auto& line : log.lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

}  // namespace

namespace {

TEST(SdlWindow, AutoModeFallsBackToOffscreenWhenTheDisplayIsUnreachable) {
    const char* saved = std::getenv("DISPLAY");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv changes
    // the variable.
    const std::string previous = saved ? saved : "";
    setenv("DISPLAY", ":987", 1);  // nothing listens there
    engine::LogCapture log;
    auto window = engine::platform::SdlWindow::open({64, 48, "fallback"});
    // Restored before the first assertion, since a failing ASSERT leaves the test and would pass
    // the dead display on to later tests. A variable that was unset is removed again and not set
    // to an empty string.
    if (saved)
        setenv("DISPLAY", previous.c_str(), 1);
    else
        unsetenv("DISPLAY");
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->offscreen());
    EXPECT_EQ(window->size(), engine::Vec2(64, 48));
    EXPECT_EQ(log.countContaining("rendering offscreen instead"), 1);
}

}  // namespace
