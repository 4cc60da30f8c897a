/*
 * Tests how a scene is gathered into a frame, and the cameras, materials, fonts, textures and PNG
 * files around that, without a graphics device. Scene tests build objects in the fixture's world
 * and call collect() themselves, since stepping the world with the null backend renders frames but
 * gathers nothing. They then read the returned Frame: its opaque, transparent, shadow, text and
 * screen lists. Tests of messages create a LogCapture before the action, so that it sees what the
 * action logs.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/image.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"

#include <stb/stb_image.h>

namespace {

using namespace engine;

// Pictures the tests write, kept under this build's folder for a look after a failure.
std::filesystem::path outputDir() {
    return std::filesystem::path(PACERUN_BINARY_DIR) / "test-output" / "render";
}
using namespace engine::render;

// The camera keeps its default transform at the origin, so positions in the tests read as seen
// from it: +z is ahead, +x right and +y up.
class RenderScene : public ::testing::Test {
protected:
    void SetUp() override {
        world.loadSceneNow({"render", [](World&) {}});
        cameraObject = &world.createObject("Main Camera");
        // Camera::main() goes by this tag; without it collect() would find no camera.
        cameraObject->setTag("MainCamera");
        camera = &cameraObject->addComponent<Camera>();
    }
    // Adds a unit box centred on position. The returned renderer lets a test change its flags
    // afterwards, and a colour with alpha below 1 puts the box in the transparent list.
    MeshRenderer& box(const std::string& name, Vec3 position, Color color = {1, 0, 0, 1}) {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(position);
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = Mesh::box();
        r.material = Material::make(color);
        return r;
    }

    World world;
    // Initialised from world, so it must stay declared after it: members are built in declaration
    // order.
    RenderSystem& renderer = world.addSystem<RenderSystem>();
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
};

TEST_F(RenderScene, NullBackendRunsASceneWithoutGatheringOrErrors) {
    box("a", {0, 0, 5});
    GameObject& label = world.createObject("label");
    label.addComponent<TextMesh>().text = "+5";
    LogCapture log;
    world.run(1.0f);
    EXPECT_EQ(renderer.backend().name(), "null");
    EXPECT_GE(renderer.framesRendered(), 60);
    // A rendered frame reaches the null backend too, so its own counter has to agree with the
    // system's.
    EXPECT_EQ(static_cast<NullBackend&>(renderer.backend()).frames(), renderer.framesRendered());
    EXPECT_EQ(renderer.lastFrame().drawCount(), 0u);  // nothing is gathered for the null backend
    // Warnings are tolerated here; an error line fails the test and shows its text.
    for (const auto& line : log.lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(RenderScene, CollectGathersWhatIsVisible) {
    box("near", {0, 0, 3});
    box("far", {0, 0, 9});
    // This box and the next are left out for different reasons: here the component is off, there
    // the whole object is.
    box("disabled", {1, 0, 5}).setEnabled(false);
    box("inactive", {2, 0, 5}).gameObject().setActive(false);
    box("glass", {0, 1, 5}, {1, 1, 1, 0.5f});
    MeshRenderer& shadowed = box("shadowed", {0, 3, 5});
    shadowed.castShadow = true;
    auto& text = world.createObject("text").addComponent<TextMesh>();
    text.text = "Hi";
    // With no text set there is nothing to lay out, so this one must not add an entry to
    // frame.texts.
    world.createObject("empty text").addComponent<TextMesh>();
    GameObject& broken = world.createObject("broken");
    auto& brokenRenderer = broken.addComponent<MeshRenderer>();
    // One vertex with an index of 7 makes the mesh invalid. It has to be reported and skipped
    // while the rest of the scene is still gathered.
    brokenRenderer.mesh = std::make_shared<Mesh>();
    brokenRenderer.mesh->vertices = {{0, 0, 0}};
    brokenRenderer.mesh->indices = {0, 0, 7};

    LogCapture log;
    const Frame frame = renderer.collect(world);
    ASSERT_TRUE(frame.hasCamera);
    ASSERT_EQ(frame.opaque.size(), 3u);  // near, shadowed, far; front to back
    EXPECT_EQ(frame.opaque.front().distance, 3);
    EXPECT_EQ(frame.opaque.back().distance, 9);
    EXPECT_EQ(frame.transparent.size(), 1u);
    ASSERT_EQ(frame.shadows.size(), 1u);
    // No ground probe is set, so the shadow falls on the plane y = 0, straight below the box at
    // height 3.
    EXPECT_NEAR(frame.shadows[0].center.y, 0, 1e-5f);  // on the ground plane below
    EXPECT_NEAR(frame.shadows[0].center.z, 5, 1e-5f);
    ASSERT_EQ(frame.texts.size(), 1u);
    EXPECT_EQ(frame.texts[0].quads.size(), 2u);
    EXPECT_EQ(log.countContaining("Mesh '' of 'broken'"), 1);
    // The capture still holds the first collect()'s message, so a second report would raise the
    // count to 2.
    renderer.collect(world);
    EXPECT_EQ(log.countContaining("of 'broken'"), 1) << "reported once, not every frame";
}

TEST_F(RenderScene, TextIsSizedByItsLineHeightAndBillboardsFaceTheCamera) {
    GameObject& o = world.createObject("label");
    o.transform().setPosition({3, 0, 4});
    auto& text = o.addComponent<TextMesh>();
    text.text = "+25";
    text.fontSize = 2.5f;  // 0.25 units per line with the default character size
    Frame frame = renderer.collect(world);
    ASSERT_EQ(frame.texts.size(), 1u);
    // The first column of the model matrix is the text's x axis times its scale, so its length is
    // the line height: 2.5 gives 0.25.
    EXPECT_NEAR(glm::length(Vec3{frame.texts[0].model[0]}), 0.25f, 1e-5f);
    EXPECT_NEAR(frame.texts[0].model[2].z, 0.25f, 1e-5f) << "unturned without billboard";

    text.billboard = true;
    frame = renderer.collect(world);
    // The third column is the text's own +z, normalised to drop the scale. A billboard points it
    // away from the camera, here along (0.6, 0, 0.8), so that the text reads the right way round.
    const Vec3 facing = glm::normalize(Vec3{frame.texts[0].model[2]});
    const Vec3 away = glm::normalize(Vec3{3, 0, 4});  // from the camera to the text
    EXPECT_NEAR(glm::dot(facing, away), 1, 1e-4f);
}

TEST_F(RenderScene, GroundProbeAndCollectorsAreUsed) {
    box("shadowed", {0, 3, 5}).castShadow = true;
    // A probe gets the start point, fills in the hit and its normal, and returns true for a hit.
    // The ground is put at 1, not at the default 0, so the shadow's height proves that the probe
    // was used.
    renderer.setGroundProbe([](Vec3 from, Vec3& point, Vec3& normal) {
        point = {from.x, 1, from.z};
        normal = {0, 1, 0};
        return true;
    });
    int collected = 0;
    // A collector may write straight into the frame being gathered; it runs once per collect().
    renderer.addCollector([&](World&, Frame& frame) {
        ++collected;
        frame.screen.push_back({});
    });
    const Frame frame = renderer.collect(world);
    ASSERT_EQ(frame.shadows.size(), 1u);
    EXPECT_FLOAT_EQ(frame.shadows[0].center.y, 1);
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(frame.screen.size(), 1u);
}

TEST_F(RenderScene, ABlobShadowCastsOneShadowFromItsFeetThatShrinksAndFadesWithHeight) {
    // A body of several meshes, none casting on its own: one round shadow from the root.
    GameObject& body = world.createObject("body");
    body.transform().setPosition({1, 0, 5});
    for (float y : {0.3f, 1.0f, 1.6f}) {
        GameObject& part = world.createObject("part");
        part.transform().setParent(&body.transform(), false);
        part.transform().setLocalPosition({0, y, 0});
        auto& r = part.addComponent<MeshRenderer>();
        r.mesh = Mesh::box({0.4f, 0.4f, 0.4f});
    }
    auto& caster = body.addComponent<BlobShadow>();
    caster.radius = 0.5f;
    caster.strength = 0.6f;
    caster.fadeHeight = 2;
    // Records where the probe is asked from. It is cleared before each case, so its size is the
    // number of shadows looked up by one collect().
    std::vector<Vec3> asked;
    renderer.setGroundProbe([&](Vec3 from, Vec3& point, Vec3& normal) {
        asked.push_back(from);
        point = {from.x, 0, from.z};
        normal = {0, 1, 0};
        return true;
    });

    struct Case {
        float height;
        float radius, strength;  // expected; strength 0: no shadow
    };
    // With h = height / fadeHeight, strength scales by 1 - h and radius by 1 - h / 2. At height
    // 1.5, h is 0.75, giving 0.6 * 0.25 = 0.15 and 0.5 * 0.625 = 0.3125. At h = 1 the shadow is
    // dropped, although the radius formula would still leave half.
    const Case cases[] = {{0, 0.5f, 0.6f}, {1, 0.375f, 0.3f}, {1.5f, 0.3125f, 0.15f}, {2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        body.transform().setPosition({1, c.height, 5});
        asked.clear();
        const Frame frame = renderer.collect(world);
        ASSERT_EQ(asked.size(), 1u) << "the probe is asked for the body alone";
        EXPECT_NEAR(asked[0].y, c.height, 0.1f) << "from its feet";
        if (c.strength == 0) {
            EXPECT_TRUE(frame.shadows.empty()) << "faded out";
            continue;
        }
        ASSERT_EQ(frame.shadows.size(), 1u);
        EXPECT_EQ(frame.shadows[0].center, Vec3(1, 0, 5));
        EXPECT_NEAR(frame.shadows[0].radius, c.radius, 1e-5f);
        EXPECT_NEAR(frame.shadows[0].strength, c.strength, 1e-5f);
    }
    caster.setEnabled(false);
    // The last case left the body at the height where the shadow has faded out. Back on the
    // ground, an empty list can come only from the disabled component.
    body.transform().setPosition({1, 0, 5});
    EXPECT_TRUE(renderer.collect(world).shadows.empty()) << "disabled";
}

TEST_F(RenderScene, AMeshShadowShrinksAndFadesAsTheMeshRises) {
    MeshRenderer& crate = box("crate", {0, 0.5f, 5});  // a 1 m box on the ground plane
    crate.castShadow = true;
    const Frame resting = renderer.collect(world);
    ASSERT_EQ(resting.shadows.size(), 1u);
    crate.transform().setPosition({0, 2.5f, 5});
    const Frame raised = renderer.collect(world);
    ASSERT_EQ(raised.shadows.size(), 1u);
    EXPECT_LT(raised.shadows[0].radius, resting.shadows[0].radius);
    EXPECT_LT(raised.shadows[0].strength, resting.shadows[0].strength);
    // Being out of the camera's view does not remove a shadow, so the empty list here is the
    // effect of height.
    crate.transform().setPosition({0, 20, 5});
    EXPECT_TRUE(renderer.collect(world).shadows.empty());
}

TEST_F(RenderScene, MainCameraIsTheEnabledOneTaggedMainCamera) {
    GameObject& other = world.createObject("other");
    // Enabled but untagged: when the tagged camera is switched off, main() must return null and
    // not fall back to this one.
    other.addComponent<Camera>();
    EXPECT_EQ(Camera::main(world), camera);
    camera->setEnabled(false);
    EXPECT_EQ(Camera::main(world), nullptr);
    camera->setEnabled(true);
    cameraObject->setActive(false);
    EXPECT_EQ(Camera::main(world), nullptr);
    // A scene without a main camera still yields a frame, marked as having none.
    EXPECT_FALSE(renderer.collect(world).hasCamera);
}

TEST_F(RenderScene, ProjectionKeepsRightOnTheRightAndUpOnTop) {
    renderer.setScreenSize({800, 600});
    // Screen points are in pixels with y growing upwards, so a point straight ahead lands at half
    // of 800 by 600.
    const Vec2 centre = camera->worldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, 400, 1e-3f);
    EXPECT_NEAR(centre.y, 300, 1e-3f);
    EXPECT_GT(camera->worldToScreenPoint({1, 0, 10}).x, 400);  // +x is right
    EXPECT_GT(camera->worldToScreenPoint({0, 1, 10}).y, 300);  // +y is up
    // Turned to yaw 90 the camera looks along +x and its right is -z.
    cameraObject->transform().setEulerAngles({0, 90, 0});
    // Ten units ahead and one towards -z, which is now the camera's right, so it must land right
    // of the middle.
    EXPECT_GT(camera->worldToScreenPoint({10, 0, -1}).x, 400);
    EXPECT_NEAR(camera->worldToScreenDepth({10, 0, 0}), 10, 1e-4f);
    const Ray ray = camera->screenPointToRay({400, 300});
    EXPECT_NEAR(ray.direction.x, 1, 1e-4f);
    // Rays start on the near plane, not at the eye. With the camera at the origin, the ray through
    // the screen centre starts exactly nearClip away; one nearer a corner would start farther out.
    EXPECT_NEAR(glm::length(ray.origin), camera->nearClip, 1e-3f);
}

TEST_F(RenderScene, ScreenshotWithTheNullBackendFailsClearly) {
    LogCapture log;
    EXPECT_FALSE(renderer.screenshot(world, outputDir() / "x.png"));
    EXPECT_EQ(log.countContaining("null renderer draws no picture"), 1);
    // A request returns nothing and is served when the next frame is rendered, so its failure
    // shows up in the log after the step.
    renderer.requestScreenshot(outputDir() / "later.png");
    world.step(1.0f / 60);
    EXPECT_EQ(log.countContaining("later.png': the null renderer"), 1);
    EXPECT_FALSE(std::filesystem::exists(outputDir() / "later.png"));
}

TEST(Material, OwnCopiesSeparateSharedAssets) {
    World world;
    world.loadSceneNow({"m", [](World&) {}});
    const MaterialRef shared = Material::make({1, 1, 1, 1});
    auto& a = world.createObject("a").addComponent<MeshRenderer>();
    auto& b = world.createObject("b").addComponent<MeshRenderer>();
    a.material = b.material = shared;
    // Gives the renderer a private copy and puts it in a.material, so the offset set next shows
    // there but not in shared or in b.
    Material& own = a.ownMaterial();
    own.setTextureOffset("_MainTex", {-2, 0});
    EXPECT_EQ(&a.ownMaterial(), &own) << "made once";
    EXPECT_EQ(shared->textureOffset, Vec2(0)) << "the shared asset is untouched";
    EXPECT_EQ(b.material->getTextureOffset("_MainTex"), Vec2(0));
    EXPECT_EQ(a.material->getTextureOffset("_MainTex"), Vec2(-2, 0));

    a.material = shared;  // a new assignment is an asset again
    // Assigning a material ends the private ownership, so this call must copy again; handing out
    // shared itself would let edits reach b.
    EXPECT_NE(&a.ownMaterial(), shared.get());

    Mesh& mesh = b.ownMesh();  // none yet: an empty one of its own
    EXPECT_TRUE(mesh.vertices.empty());

    LogCapture log;
    own.setTextureOffset("_BumpMap", {1, 1});
    EXPECT_EQ(log.countContaining("'_BumpMap'"), 1);
}

TEST(Font, LayoutFollowsTheAlignment) {
    const FontRef font = defaultFont();
    ASSERT_FALSE(font->glyphs.empty());
    ASSERT_TRUE(font->atlas && font->atlas->valid());
    // Finds the bounds of the laid-out quads. They start inverted, lo at 1e9 and hi at -1e9, so
    // the first quad replaces both.
    auto box = [&](TextAlignment alignment, Vec2& lo, Vec2& hi) {
        lo = Vec2{1e9f};
        hi = Vec2{-1e9f};
        for (const GlyphQuad& q : font->layout("Level 12\nxy", alignment)) {
            lo = glm::min(lo, q.min);
            hi = glm::max(hi, q.max);
        }
    };
    Vec2 lo, hi;
    box(TextAlignment::MiddleCenter, lo, hi);
    EXPECT_NEAR((lo.x + hi.x) * 0.5f, 0, 0.1f);
    // Bounds cover the glyph quads, while lines are placed by line height, so the vertical check
    // needs more room than the horizontal one.
    EXPECT_NEAR((lo.y + hi.y) * 0.5f, 0, 0.3f);
    box(TextAlignment::UpperLeft, lo, hi);
    EXPECT_GE(lo.x, -0.05f);
    EXPECT_LE(hi.y, 0.01f);
    EXPECT_NEAR(lo.y, -2, 0.3f);  // two lines below the origin
    box(TextAlignment::LowerRight, lo, hi);
    EXPECT_LE(hi.x, 0.05f);
    EXPECT_GE(lo.y, -0.01f);

    // Sizes are in line heights: two lines measure 2 high, and the width is that of the widest
    // line, here "abcd".
    const Vec2 size = font->measure("ab\nabcd");
    EXPECT_NEAR(size.y, 2, 0.01f);
    EXPECT_NEAR(size.x, font->measure("abcd").x, 1e-5f);
    EXPECT_GT(font->emSize, 0.5f);
    EXPECT_LT(font->emSize, 1.0f);
}

TEST(Font, AtlasKeepsOneCoverageBytePerTexelAndReadsAsWhiteWithThatAlpha) {
    const FontRef font = defaultFont();
    const auto& atlas = *font->atlas;
    // Asserted first because the byte count below holds only for a coverage atlas; a colour one
    // has four bytes per texel.
    ASSERT_TRUE(atlas.coverage);
    EXPECT_EQ(atlas.pixelData().size(), static_cast<std::size_t>(atlas.width) * atlas.height);
    // Inside the box of a solid glyph some texel is covered, and every texel is white.
    const Glyph* glyph = font->glyph(U'M');
    ASSERT_NE(glyph, nullptr);
    int covered = 0;
    for (int y = static_cast<int>(glyph->uvMin.y * atlas.height);
         y < static_cast<int>(glyph->uvMax.y * atlas.height); ++y)
        for (int x = static_cast<int>(glyph->uvMin.x * atlas.width);
             x < static_cast<int>(glyph->uvMax.x * atlas.width); ++x) {
            const auto texel = atlas.texel(x, y);
            // The bitwise and of the three channels is 255 only when each of them is 255.
            EXPECT_EQ(texel[0] & texel[1] & texel[2], 255);
            covered += texel[3] > 128;
        }
    EXPECT_GT(covered, 10);

    // Valid sizes: one byte per texel for coverage, four otherwise.
    EXPECT_TRUE(Texture::fromCoverage("c", 2, 3, std::vector<std::uint8_t>(6))->valid());
    // 24 bytes would fill 2 by 3 texels in colour but are too many for coverage; the 6 bytes in
    // the next check are right for coverage and too few for colour.
    EXPECT_FALSE(Texture::fromCoverage("c", 2, 3, std::vector<std::uint8_t>(24))->valid());
    EXPECT_FALSE(Texture::fromPixels("p", 2, 3, std::vector<std::uint8_t>(6))->valid());
    EXPECT_EQ(Texture::fromPixels("p", 1, 1, {1, 2, 3, 4})->texel(0, 0),
              (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
}

TEST(Font, Utf8AndMissingGlyphs) {
    const FontRef font = defaultFont();
    // Two bytes that decode to one character, so one quad; reading byte by byte would give two.
    EXPECT_EQ(font->layout("\xC3\xA9", TextAlignment::MiddleCenter).size(), 1u);  // e acute
    // A glyph outside the atlas shows as '?'; a broken sequence too, without reading past it.
    const auto unknown = font->layout("\xE4\xB8\xAD", TextAlignment::UpperLeft);
    const auto question = font->layout("?", TextAlignment::UpperLeft);
    ASSERT_EQ(unknown.size(), 1u);
    // Equal uvs mean the same place in the atlas, so the unknown character is drawn with the
    // question mark's glyph.
    EXPECT_EQ(unknown[0].uvMin, question[0].uvMin);
    // 0xE4 opens a three-byte sequence but the string ends there. The decoder must stop at the end
    // and still give one replacement glyph.
    EXPECT_EQ(font->layout("\xE4", TextAlignment::UpperLeft).size(), 1u);
    EXPECT_TRUE(font->layout(" \n ", TextAlignment::UpperLeft).empty());

    LogCapture log;
    // A failed load still returns a font object, one without glyphs, so callers can lay out text
    // with it and get no quads.
    const FontRef missing = Font::load("/no/such/font.ttf");
    EXPECT_EQ(log.countContaining("'/no/such/font.ttf'"), 1);
    EXPECT_TRUE(missing->layout("abc", TextAlignment::MiddleCenter).empty());
}

TEST(Png, WritesReadableFilesAndRefusesBadInput) {
    const auto dir = outputDir() / "png";
    // Clears what an earlier run may have left, so that writePng has to create the nested folder
    // itself.
    std::filesystem::remove_all(dir);
    Image image{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
    const auto path = dir / "nested" / "two.png";
    ASSERT_TRUE(writePng(path, image));
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file stores, so a pixel is four bytes:
    // data[0] is the first pixel's red and data[6] the second one's blue.
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(data[0], 255);
    EXPECT_EQ(data[6], 255);
    stbi_image_free(data);

    LogCapture log;
    // A 2 by 2 image needs 16 bytes and this has 3. The next call fails differently: its parent
    // path is a file, so no folder can be made there.
    EXPECT_FALSE(writePng(dir / "short.png", Image{2, 2, {1, 2, 3}}));
    EXPECT_FALSE(writePng(path / "under-a-file.png", image));
    EXPECT_EQ(log.countContaining("Screenshot '"), 2);
    std::filesystem::remove_all(dir);
}

TEST(Texture, ProceduralTexturesAreComplete) {
    for (const TextureRef& t :
         {Texture::checker(), Texture::arrowStrip(), Texture::solid({0, 1, 0, 1})})
        EXPECT_TRUE(t->valid()) << t->name;
    // Four texels a side in squares of two. Texel (x, y) starts at byte (y * 4 + x) * 4, so (2, 2)
    // is at 40.
    const TextureRef checker = Texture::checker(4, 2, {1, 1, 1, 1}, {0, 0, 0, 1});
    const auto& texels = checker->pixelData();
    EXPECT_EQ(texels[0], 255);                // (0, 0) first colour
    EXPECT_EQ(texels[2 * 4], 0);              // (2, 0) second colour
    EXPECT_EQ(texels[(2 * 4 + 2) * 4], 255);  // (2, 2) first again
    const TextureRef strip = Texture::arrowStrip(64, 16);
    int arrowTexels = 0;
    const auto& stripTexels = strip->pixelData();
    // Steps texel by texel and counts those with a bright red channel. The bounds below say that
    // an arrow is there and covers less than half of the strip, under 512 of 1024 texels.
    for (std::size_t i = 0; i < stripTexels.size(); i += 4) arrowTexels += stripTexels[i] > 200;
    EXPECT_GT(arrowTexels, 0);
    EXPECT_LT(arrowTexels, 64 * 16 / 2);
}

}  // namespace

namespace {

// The camera at the origin looks along +z with a 60 degree vertical view, 500 m deep.
TEST_F(RenderScene, OnlyWhatTheCameraCanSeeIsDrawnAndCountsAsVisible) {
    struct Case {
        const char* name;
        Vec3 position;
        bool seen;
    };
    // Boxes reach half a unit from their position, and that decides the close cases. The one at x
    // = -5.3 extends to -4.8, inside the 5.13 limit; the one at z = 502 begins at 501.5, past the
    // far plane; the one at 0.3 spans -0.2 to 0.8, across the near plane.
    const Case cases[] = {
        {"ahead", {0, 0, 5}, true},
        {"behind", {0, 0, -5}, false},
        {"far left", {-20, 0, 5}, false},  // 5 m ahead the view reaches 5.13 m to each side
        {"at the left edge", {-5.3f, 0, 5}, true},  // straddles the edge
        {"above", {0, 10, 5}, false},
        {"beyond the far plane", {0, 0, 502}, false},
        {"across the near plane", {0, 0, 0.3f}, true},
    };
    std::vector<MeshRenderer*> renderers;
    for (const Case& c : cases) renderers.push_back(&box(c.name, c.position));
    MeshRenderer& shadowCaster = box("shadow behind", {0, 3, -5});
    shadowCaster.castShadow = true;
    world.step(1.0f / 60);
    // Besides returning the frame, collect() marks the renderers it found in view, which is what
    // isVisible() reports.
    const Frame frame = renderer.collect(world);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(renderers[i]->isVisible(), cases[i].seen);
    }
    // The three boxes marked as seen above; the shadow caster behind the camera adds a shadow but
    // no draw.
    EXPECT_EQ(frame.opaque.size(), 3u);
    EXPECT_FALSE(shadowCaster.isVisible());
    EXPECT_EQ(frame.shadows.size(), 1u) << "a caster out of view still casts its shadow";
    // The marks outlive one further step and lapse on the second, because isVisible() refers to
    // the latest rendered frame and these steps mark nothing new.
    world.step(1.0f / 60);
    EXPECT_TRUE(renderers[0]->isVisible()) << "drawn in the latest rendered frame";
    world.step(1.0f / 60);
    EXPECT_FALSE(renderers[0]->isVisible()) << "the null backend gathered nothing since";
}

}  // namespace
