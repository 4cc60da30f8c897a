// The interstitial countdown's panels on the game canvas, driven by a finger through the real UI
// event and input systems (headless): where they sit, what they let through, and the button that
// unfreezes the game.
#include <gtest/gtest.h>

#include <string>

#include "content/ad_panels.h"
#include "game/monetisation/mrec_ad_manager.h"
#include "content/hud_canvas.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace {

using engine::Vec2;
using engine::ui::Rect;

constexpr float kFrame = 0.25f;  // long frames: the cycle counts game time only

struct PanelWorld {
    explicit PanelWorld(Vec2 screen)
        : events(world.addSystem<engine::ui::EventSystem>()),
          input(world.addSystem<engine::input::InputSystem>()) {
        input.setScreenSize(screen);
        world.loadSceneNow({"canvas", [](engine::World&) {}});
        inputs = &world.createObject("Player").addComponent<Pacekit::PacekitInputs>();
        hud = content::buildHudCanvas(world, *inputs);
        panels = content::buildAdPanels(world, *hud.canvas);
        world.step(kFrame);
    }
    void runUntil(double gameSeconds) {
        while (world.time().time < gameSeconds - 1e-6) world.step(kFrame);
    }
    Rect screenRect(const std::string& name) {
        engine::GameObject* object = world.find(name);
        EXPECT_TRUE(object) << name;
        return object ? object->getComponent<engine::ui::RectTransform>()->screenRect() : Rect{};
    }
    std::string hit(Vec2 point) {
        engine::ui::Graphic* graphic = events.raycast(world, point);
        return graphic ? graphic->gameObject().name() : "";
    }

    engine::World world;
    engine::ui::EventSystem& events;
    engine::input::InputSystem& input;
    Pacekit::PacekitInputs* inputs = nullptr;
    content::HudCanvas hud;
    content::AdPanels panels;
};

TEST(AdPanels, BothStartHiddenAndTheCountdownShowsUnderTheLevelPanelWithoutTakingPresses) {
    PanelWorld scene({1920, 1080});
    EXPECT_FALSE(scene.panels.countdownPanel->activeSelf());
    EXPECT_FALSE(scene.panels.adsPanel->activeSelf());
    EXPECT_TRUE(scene.panels.adsPanel->getComponent<game::RectAd>())
        << "the medium rectangle shows while the break's panel is up";

    scene.runUntil(62);
    ASSERT_TRUE(scene.panels.countdownPanel->activeSelf());
    EXPECT_EQ(scene.panels.countdownText->text, "00:09");
    const Rect countdown = scene.screenRect("AdCountdownPanel");
    const Rect level = scene.screenRect("LevelPanel");
    EXPECT_LE(countdown.max().y, level.min().y) << "overlaps the level panel";
    EXPECT_NEAR(countdown.center().x, 960, 1);
    // The game goes on under it: a press there reaches what lies behind (the look area on the
    // right half, nothing on the left).
    for (Vec2 at : {countdown.center() + Vec2{60, 0}, countdown.center() - Vec2{60, 0}})
        EXPECT_EQ(scene.hit(at), at.x > 960 ? "CameraLookArea" : "");
}

TEST(AdPanels, TheFrozenGameTakesPressesOnlyOnTheWatchAdButtonWhichUnfreezesIt) {
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)));
        PanelWorld scene(screen);
        scene.runUntil(70);
        for (int i = 0; i < 4 && !scene.panels.adsPanel->activeSelf(); ++i)
            scene.world.step(kFrame);
        ASSERT_TRUE(scene.panels.adsPanel->activeSelf());
        ASSERT_EQ(scene.world.time().timeScale, 0.0f);

        // The controls under the dimmed screen are out of reach.
        const Rect stick = scene.screenRect("Joystick");
        EXPECT_EQ(scene.hit(stick.center()), "AdsPanel");
        const Rect button = scene.screenRect("ShowAdButton");
        EXPECT_GT(button.min().x, 0);
        EXPECT_LT(button.max().x, screen.x);
        EXPECT_GT(button.min().y, 0);

        scene.input.touchDown(4, button.center());
        scene.world.step(kFrame);
        scene.input.touchUp(4, button.center());
        scene.world.step(kFrame);
        EXPECT_EQ(scene.world.time().timeScale, 1.0f);
        EXPECT_FALSE(scene.panels.adsPanel->activeSelf());
        EXPECT_EQ(scene.panels.controller->CurrentPhase(), game::AdController::Phase::Waiting);
    }
}

}  // namespace
