// The game scene after three seconds of autoplay, rendered offscreen at 1280x720 exactly as
// `pacerun --headless --autoplay --screenshot` does, checked on the regions the HUD owns and on
// the floating "+N" texts above the character. The pictures are kept under the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>

#include "app/display.h"
#include "app/session.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/rect_transform.h"
#include "game/controls/ui_input_registry.h"
#include "game/props/ground_deformer.h"
#include "game/props/waypoint_follower.h"
#include "tests/app/screen_tests/offscreen.h"
#include "tests/support/gl_presence.h"

namespace {

using screen_test::kHeight;
using screen_test::kWidth;
using screen_test::outputDir;

using engine::Color;
using engine::Vec2;
using engine::Vec3;
using engine::render::Image;

// A region of the picture in screen pixels (origin bottom-left, y up), clipped to the picture.
struct Region {
    int x0, y0, x1, y1;  // inclusive min, exclusive max
    static Region of(Vec2 min, Vec2 max) {
        return {std::clamp(static_cast<int>(min.x), 0, kWidth),
                std::clamp(static_cast<int>(min.y), 0, kHeight),
                std::clamp(static_cast<int>(max.x), 0, kWidth),
                std::clamp(static_cast<int>(max.y), 0, kHeight)};
    }
    template <class F>
    void forEach(F f) const {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) f(x, y);
    }
    int area() const { return std::max(0, x1 - x0) * std::max(0, y1 - y0); }
};

// Screen pixels are y up; image rows run top down.
Color at(const Image& image, int x, int y) {
    return image.pixel(x, image.height - 1 - y);
}

float difference(Color a, Color b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

float meanDifference(const Image& a, const Image& b, const Region& region) {
    double sum = 0;
    region.forEach([&](int x, int y) { sum += difference(at(a, x, y), at(b, x, y)); });
    return region.area() ? static_cast<float>(sum / region.area()) : 0.0f;
}

int whitePixels(const Image& image, const Region& region) {
    int count = 0;
    region.forEach([&](int x, int y) {
        const Color c = at(image, x, y);
        if (std::min({c.r, c.g, c.b}) > 0.85f) ++count;
    });
    return count;
}

class GameScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setStderrEnabled(false);
        options = screen_test::offscreenOptions("game_autoplay.png", autoplay);
        SCREEN_TEST_OPEN_OFFSCREEN(display, options);
        world = std::make_unique<engine::World>(options.seed);
        app::prepareWorld(*world, options, display);
        renderer = world->system<engine::render::RenderSystem>();
    }
    void TearDown() override {
        world.reset();  // before the display: the renderer needs its GL context
        engine::log::setStderrEnabled(true);
    }

    Image capture(const std::string& name) {
        auto image = renderer->capture(*world);
        EXPECT_TRUE(image);
        if (!image) return {};
        EXPECT_EQ(image->width, kWidth);
        EXPECT_EQ(image->height, kHeight);
        EXPECT_TRUE(engine::render::writePng(outputDir() / (name + ".png"), *image));
        return *image;
    }
    Region regionOf(const std::string& name) {
        engine::GameObject* object = world->find(name);
        EXPECT_TRUE(object) << name;
        if (!object) return {};
        const auto rect = object->getComponent<engine::ui::RectTransform>()->screenRect();
        return Region::of(rect.min(), rect.max());
    }

    bool autoplay = true;
    app::RunOptions options;
    app::Display display;  // declared before the world, destroyed after it
    std::unique_ptr<engine::World> world;
    engine::render::RenderSystem* renderer = nullptr;
};

TEST_F(GameScreenshot, AutoplayFrameShowsTheHudControlsAndFloatingTexts) {
    for (int i = 0; i < 180; ++i) world->step(1.0f / 60.0f);

    const Image full = capture("game_autoplay");
    engine::GameObject* canvas = world->find("HUDCanvas");
    ASSERT_TRUE(canvas);
    canvas->setActive(false);
    const Image withoutCanvas = capture("game_autoplay_without_canvas");
    canvas->setActive(true);
    std::vector<engine::render::TextMesh*> texts =
        world->findObjectsOfType<engine::render::TextMesh>();
    ASSERT_FALSE(texts.empty()) << "no floating text after 3 s of autoplay";
    for (auto* text : texts) text->setEnabled(false);
    const Image withoutTexts = capture("game_autoplay_without_texts");
    for (auto* text : texts) text->setEnabled(true);

    // Every on-screen piece visibly changes its region.
    for (const char* name : {"Joystick", "JumpButton", "SprintButton", "LevelPanel"}) {
        SCOPED_TRACE(name);
        EXPECT_GT(meanDifference(full, withoutCanvas, regionOf(name)), 0.05f);
    }
    // The level text is white on the panel.
    EXPECT_GT(whitePixels(full, regionOf("LevelNumber")), 200);
    // Points were earned, so the bar's left end is filled in green.
    const Region bar = regionOf("ProgressBar");
    const Color fill = at(full, bar.x0 + 4, (bar.y0 + bar.y1) / 2);
    EXPECT_GT(fill.g, fill.r + 0.2f) << "bar start is not green";
    EXPECT_GT(fill.g, fill.b + 0.2f) << "bar start is not green";

    // The "+N" texts float above the character: only they differ between the two pictures, and
    // where they do the picture is lighter (white text over the scene).
    const engine::GameObject* player = world->findWithTag("Player");
    ASSERT_TRUE(player);
    const engine::render::Camera* camera = engine::render::Camera::main(*world);
    ASSERT_TRUE(camera);
    const Vec3 feet = player->transform().position();
    const Vec2 low = camera->worldToScreenPoint(feet + Vec3{0, 1.6f, 0});
    const Vec2 high = camera->worldToScreenPoint(feet + Vec3{0, 3.6f, 0});
    const float halfWidth = std::abs(high.y - low.y) * 0.75f;
    const Region above = Region::of({std::min(low.x, high.x) - halfWidth, low.y},
                                    {std::max(low.x, high.x) + halfWidth, high.y});
    ASSERT_GT(above.area(), 0);
    int textPixels = 0, lighter = 0;
    above.forEach([&](int x, int y) {
        const Color with = at(full, x, y), without = at(withoutTexts, x, y);
        if (difference(with, without) <= 0.15f) return;
        ++textPixels;
        if (with.r + with.g + with.b > without.r + without.g + without.b) ++lighter;
    });
    EXPECT_GT(textPixels, 60) << "no floating text above the character";
    EXPECT_GT(lighter, textPixels * 0.9f);
    // Hiding the texts changes nothing in the HUD's regions.
    EXPECT_LT(meanDifference(full, withoutTexts, regionOf("LevelPanel")), 0.01f);
    EXPECT_LT(meanDifference(full, withoutTexts, regionOf("Joystick")), 0.01f);
}

// Shadows and wanderers, seen from where the test stands the character: every shadow that is in
// the picture darkens the ground it lies on, and the wanderers' bodies show in their colour.
class ShadowScreenshot : public GameScreenshot {
protected:
    ShadowScreenshot() { autoplay = false; }

    // Stands the character at `at` (facing the start heading, the camera behind it) and lets the
    // camera settle.
    void standAt(Vec3 at) {
        engine::GameObject* player = world->findWithTag("Player");
        ASSERT_TRUE(player);
        auto* controller = player->getComponent<engine::physics::CharacterController>();
        controller->setEnabled(false);
        player->transform().setPosition(at);
        controller->setEnabled(true);
        for (int i = 0; i < 90; ++i) world->step(1.0f / 60.0f);
    }
    void setShadows(bool on) {
        for (auto* caster : world->findObjectsOfType<engine::render::BlobShadow>(true))
            caster->setEnabled(on);
        for (auto* r : world->findObjectsOfType<engine::render::MeshRenderer>(true))
            if (shadowCasters.count(r)) r->castShadow = on;
    }
    void SetUp() override {
        GameScreenshot::SetUp();
        if (!world) return;
        for (auto* r : world->findObjectsOfType<engine::render::MeshRenderer>(true))
            if (r->castShadow) shadowCasters.insert(r);
    }
    // The screen box of a shadow's disc; empty when any of it is off the picture or behind.
    Region discOnScreen(const engine::render::ShadowDraw& s) {
        const engine::render::Camera* camera = engine::render::Camera::main(*world);
        Vec2 lo{1e9f}, hi{-1e9f};
        for (Vec3 edge : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 0, -1}}) {
            const Vec3 world = s.center + edge * s.radius * 0.7f;
            const Vec3 view = camera->transform().inverseTransformPoint(world);
            if (view.z <= 0.1f) return {};
            const Vec2 p = camera->worldToScreenPoint(world);
            if (p.x < 0 || p.y < 0 || p.x >= kWidth || p.y >= kHeight) return {};
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        return Region::of(lo, hi);
    }
    // Shadows of the frame whose disc on screen is visibly darker with them than without (where
    // the caster stands over its own shadow both pictures agree), and nowhere lighter.
    int darkenedShadows(const Image& with, const Image& without, int& inPicture) {
        int darkened = 0;
        inPicture = 0;
        for (const auto& s : renderer->collect(*world).shadows) {
            const Region disc = discOnScreen(s);
            if (disc.area() < 4) continue;
            ++inPicture;
            int darker = 0, lighter = 0;
            disc.forEach([&](int x, int y) {
                const Color a = at(with, x, y), b = at(without, x, y);
                const float change = (b.r + b.g + b.b - a.r - a.g - a.b) / 3;
                darker += change > 0.03f;
                lighter += change < -0.01f;
            });
            EXPECT_EQ(lighter, 0) << "a shadow only darkens";
            darkened += darker >= 3;
        }
        return darkened;
    }

    std::set<engine::render::MeshRenderer*> shadowCasters;
};

TEST_F(ShadowScreenshot, CharacterWanderersAndCratesCastSoftShadowsAndWanderersShow) {
    standAt({-6, 0, -2});  // the wanderers' waypoints lie ahead, between z 2 and 9
    const Image shaded = capture("game_shadows_wanderers");
    setShadows(false);
    const Image plain = capture("game_shadows_wanderers_off");
    setShadows(true);
    int inPicture = 0;
    const int darkened = darkenedShadows(shaded, plain, inPicture);
    EXPECT_GE(darkened, 3) << "the character and the wanderers ahead of it; " << inPicture
                           << " in the picture";

    // The wanderers in view stand out in their colour from the course behind them.
    const auto wanderers = world->findObjectsOfType<game::WaypointFollower>();
    ASSERT_FALSE(wanderers.empty());
    for (auto* w : wanderers) w->gameObject().setActive(false);
    const Image without = capture("game_shadows_no_wanderers");
    for (auto* w : wanderers) w->gameObject().setActive(true);
    const engine::render::Camera* camera = engine::render::Camera::main(*world);
    int seen = 0;
    for (auto* w : wanderers) {
        const Vec3 pelvis = w->transform().position() + Vec3{0, 0.9f, 0};
        if (camera->transform().inverseTransformPoint(pelvis).z <= 0.5f) continue;
        const Vec2 p = camera->worldToScreenPoint(pelvis);
        if (p.x < 2 || p.y < 2 || p.x >= kWidth - 2 || p.y >= kHeight - 2) continue;
        const Region body = Region::of(p - Vec2{2}, p + Vec2{2});
        if (meanDifference(shaded, without, body) < 0.1f) continue;
        const Color c = at(shaded, static_cast<int>(p.x), static_cast<int>(p.y));
        seen += c.b > c.r + 0.1f && c.b > c.g;
    }
    EXPECT_GE(seen, 1) << "a blue wanderer in the picture";

    standAt({1, 0, 11});  // the crates lie ahead, between z 16 and 22
    const Image crates = capture("game_shadows_crates");
    setShadows(false);
    const Image cratesPlain = capture("game_shadows_crates_off");
    setShadows(true);
    EXPECT_GE(darkenedShadows(crates, cratesPlain, inPicture), 4) << inPicture << " in the picture";
}

}  // namespace

namespace {

// The first soft patch of the route, with the character standing in it after 40 frames: the
// dent shows against the same frame with the patch flat, and its recomputed normals shade it
// against the same dent lit as if it were flat.
TEST_F(GameScreenshot, TheCharacterDentsTheSoftPatchItStandsOnVisiblyAndLit) {
    for (int i = 0; i < 40; ++i) world->step(1.0f / 60.0f);
    engine::GameObject* object = world->find("SoftStart");
    ASSERT_TRUE(object);
    auto* patch = object->getComponent<game::GroundDeformer>();
    ASSERT_TRUE(patch);
    engine::render::Mesh& mesh = *patch->DeformedMesh();
    float deepest = 0;
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
        deepest = std::max(deepest, patch->OriginalVertex(i).y - mesh.vertices[i].y);
    ASSERT_GT(deepest, 0.5f * patch->depth) << "no dent under the character";
    const Image dented = capture("soft_ground_dent");

    // The patch on screen: its top's corners.
    const engine::render::Camera* camera = engine::render::Camera::main(*world);
    ASSERT_TRUE(camera);
    Vec2 lo{1e9f}, hi{-1e9f};
    for (Vec3 corner :
         {mesh.boundsMin(), mesh.boundsMax(), Vec3{mesh.boundsMin().x, 0, mesh.boundsMax().z},
          Vec3{mesh.boundsMax().x, 0, mesh.boundsMin().z}}) {
        corner.y = 0;
        const Vec2 p = camera->worldToScreenPoint(object->transform().transformPoint(corner));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const Region onScreen = Region::of(lo, hi);
    ASSERT_GT(onScreen.area(), 10000) << "the patch is not in view";

    const auto dentedVertices = mesh.vertices;
    const auto litNormals = mesh.normals;
    std::fill(mesh.normals.begin(), mesh.normals.end(), Vec3{0, 1, 0});
    mesh.markVerticesDirty();
    const Image unlitDent = capture("soft_ground_dent_flat_normals");
    mesh.vertices = patch->OriginalVertices();
    mesh.markVerticesDirty();
    const Image flat = capture("soft_ground_flat");
    mesh.vertices = dentedVertices;
    mesh.normals = litNormals;
    mesh.markVerticesDirty();

    auto changedPixels = [&](const Image& a, const Image& b) {
        int count = 0;
        onScreen.forEach(
            [&](int x, int y) { count += difference(at(a, x, y), at(b, x, y)) > 0.04f; });
        return count;
    };
    const int shape = changedPixels(dented, flat), light = changedPixels(dented, unlitDent);
    std::cout << "[ figures  ] dent " << deepest << " m deep; pixels of the patch changed by the "
              << "dent " << shape << ", by its shading " << light << " of " << onScreen.area()
              << "\n";
    EXPECT_GT(shape, 3000);
    EXPECT_GT(light, 1500);
}

}  // namespace
