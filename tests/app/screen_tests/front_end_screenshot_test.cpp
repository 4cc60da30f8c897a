// Pictures of the scenes in front of the game, rendered offscreen at 1280x720 (Mesa, in process)
// as the executable builds them: the splash with its bar part filled, the mode choice's three
// buttons, and the main menu with the daily reward panel over it, then without it. The pictures
// are kept under the build folder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/display.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "game/settings/comfort_settings.h"
#include "tests/app/screen_tests/offscreen.h"
#include "tests/app/screen_tests/pixels.h"
#include "tests/support/gl_presence.h"

namespace {

using engine::Color;
using engine::render::Image;
using screen_test::countPixels;
using screen_test::kHeight;
using screen_test::kWidth;
using screen_test::Region;

// Blue below 0.4 keeps white out, and red above 0.8 keeps green out: (1, 0.8, 0.2) passes, (1, 1,
// 1) does not.
bool gold(Color c) {
    return c.r > 0.8f && c.g > 0.6f && c.b < 0.4f;
}
// Green has to lead both other channels by more than 0.3, so neither white nor a gold such as (1,
// 0.8, 0.2) counts.
bool green(Color c) {
    return c.g > 0.6f && c.g > c.r + 0.3f && c.g > c.b + 0.3f;
}
bool white(Color c) {
    return std::min({c.r, c.g, c.b}) > 0.85f;
}

// Each test calls open() first, since the scene and the stored values differ per test, then steps
// the world with frames() and measures the pixels of named elements in a capture().
class FrontEndScreenshot : public ::testing::Test {
protected:
    // Runs `prepare` before app::prepareWorld, so values it stores are already there when the
    // scene is set up. A skip or fatal failure in the macro returns from this method only, with
    // `world` still null; that is why every test checks for both right after the call.
    void open(int scene, const std::function<void(engine::World&)>& prepare = {}) {
        engine::log::setStderrEnabled(false);
        options = screen_test::offscreenOptions("unused.png", false);
        options.scene = scene;
        SCREEN_TEST_OPEN_OFFSCREEN(display, options);
        world = std::make_unique<engine::World>(options.seed);
        // A fixed clock keeps the daily reward independent of the day the test runs on.
        world->wallClock().startAt(engine::WallClock::parse("2026-05-01T09:30:00Z").value());
        if (prepare) prepare(*world);
        app::prepareWorld(*world, options, display);
        renderer = world->system<engine::render::RenderSystem>();
    }
    void TearDown() override {
        world.reset();  // before the display: the renderer needs its GL context
        engine::log::setStderrEnabled(true);
    }
    // Fixed steps of 1/60 s tie game time to the frame count and not to the machine's speed: 30
    // frames are half a second.
    void frames(int count) {
        for (int i = 0; i < count; ++i) world->step(1.0f / 60.0f);
    }
    // Takes no step, so two captures in a row show the same moment. A failed capture is recorded
    // as a failure and gives an empty image.
    Image capture(const std::string& name) {
        auto image = renderer->capture(*world);
        EXPECT_TRUE(image);
        if (!image) return {};
        EXPECT_TRUE(engine::render::writePng(screen_test::outputDir() / (name + ".png"), *image));
        return *image;
    }
    // A missing element gives an empty region, in which countPixels finds 0. A check for zero
    // pixels would then pass, so the lookup is an expectation of its own.
    Region regionOf(const std::string& name) {
        EXPECT_TRUE(world->find(name)) << name;
        return screen_test::regionOf(*world, name, kWidth, kHeight);
    }

    // Members are destroyed in reverse order, so the world goes before the display here too.
    // `renderer` points into the world and is not valid after it.
    app::RunOptions options;
    app::Display display;
    std::unique_ptr<engine::World> world;
    engine::render::RenderSystem* renderer = nullptr;
};

TEST_F(FrontEndScreenshot, TheSplashFillsItsBarFromTheLeft) {
    open(0);
    if (HasFatalFailure() || IsSkipped()) return;
    frames(30);  // half of the one-second bar
    const Image splash = capture("front_end_splash");
    const Region bar = regionOf("LoadingBar");
    // The fill should end near the middle, so 20 pixels on either side of it are left out. A bar
    // from 340 to 940 would be checked over 340 to 620 and 660 to 940.
    const int half = (bar.x0 + bar.x1) / 2;
    const Region left{bar.x0, bar.y0, half - 20, bar.y1};
    const Region right{half + 20, bar.y0, bar.x1, bar.y1};
    EXPECT_GT(countPixels(splash, left, green), left.area() * 3 / 4);
    EXPECT_EQ(countPixels(splash, right, green), 0);
    EXPECT_GT(countPixels(splash, regionOf("SplashTitle"), gold), 2000) << "PACERUN in gold";
}

TEST_F(FrontEndScreenshot, TheModeChoiceShowsThreeButtons) {
    open(1);
    if (HasFatalFailure() || IsSkipped()) return;
    frames(2);
    const Image modes = capture("front_end_modes");
    for (const char* name : {"Mode1Button", "Mode2Button", "Mode3Button"}) {
        const Region button = regionOf(name);
        // With y up, y1 is the top edge, so this samples 8 pixels in from the left and 8 below the
        // top.
        const Color tint = screen_test::at(modes, button.x0 + 8, button.y1 - 8);
        // One strong channel is enough, so a red, a green or a yellow tint passes, while a dark or
        // mainly blue pixel fails.
        EXPECT_GT(std::max({tint.r, tint.g}), 0.6f) << name << ": its tint, not the backdrop";
    }
    EXPECT_FALSE(world->find("LoadingBar")) << "no bar before a choice";
}

TEST_F(FrontEndScreenshot, TheMainMenuOffersTheFirstDayThenShowsTheMenu) {
    open(2);
    if (HasFatalFailure() || IsSkipped()) return;
    frames(2);
    const Image offered = capture("front_end_menu_reward");
    // The due day is framed in gold; the other days are dimmed and unframed.
    const Region day1 = regionOf("Day1");
    const Region day2 = regionOf("Day2");
    // 600 pixels: four sides of the frame at 150 each.
    EXPECT_GT(countPixels(offered, day1, gold), 4 * 150) << "the first day's frame";
    // Some gold is allowed on the second day, but with 900 pixels on the first it has to stay
    // below 300.
    EXPECT_LT(countPixels(offered, day2, gold), countPixels(offered, day1, gold) / 3);

    // Calls the button's click directly, without pointer input; the frames after it let the claim
    // take effect before the next picture.
    world->find("ClaimButton")->getComponent<engine::ui::Button>()->click();
    frames(2);
    const Image menu = capture("front_end_menu");
    EXPECT_FALSE(world->find("DailyRewardPanel")) << "hidden after the claim";
    EXPECT_GT(countPixels(menu, regionOf("SoundButton"), white), 1000) << "the speaker";
    EXPECT_GT(countPixels(menu, regionOf("StartButton"), gold), regionOf("StartButton").area() / 2);
    EXPECT_GT(countPixels(menu, regionOf("CoinsTotal"), gold), 300) << "100 coins, in gold";
    for (const char* name : {"PrivacyButton", "RateUsButton", "MoreGamesButton"})
        EXPECT_GT(countPixels(menu, regionOf(name), white), 200) << name << ": its caption";
}

TEST_F(FrontEndScreenshot, TheSettingsPanelShowsTheComfortChoices) {
    open(2, [](engine::World& world) {
        // A day's reward already taken: the menu opens without the panel over it.
        world.store().setString("LastLoginDate", "5/1/2026 9:00:00 AM");
    });
    if (HasFatalFailure() || IsSkipped()) return;
    frames(2);
    world->find("SettingsButton")->getComponent<engine::ui::Button>()->click();
    // A step after each click lets the game react before the next lookup or picture.
    frames(1);
    world->find("SensitivityUp")->getComponent<engine::ui::Button>()->click();
    frames(1);
    const Image panel = capture("front_end_settings");
    EXPECT_GT(countPixels(panel, regionOf("ComfortTitle"), gold), 1000);
    EXPECT_GT(countPixels(panel, regionOf("SensitivityValue"), white), 100) << "1.5x";
    // Reads the store, so the choice must be saved and not just displayed. Exact comparison works
    // because 1.5 has an exact binary form.
    EXPECT_EQ(world->store().getFloat(game::ComfortSettings::LookSensitivityKey), 1.5f);
}

// The game scene's controls: the joystick's ring and the round buttons in white, over the course.
int controlPixels(const Image& image, const Region& region) {
    // Looser than white(), for controls that let the course show through: white at 80% over black
    // gives 0.8, which passes here but not there.
    return countPixels(image, region, [](Color c) { return std::min({c.r, c.g, c.b}) > 0.7f; });
}

TEST_F(FrontEndScreenshot, TheLeftHandedLayoutPutsTheJoystickRightAndTheButtonsLeft) {
    open(3, [](engine::World& world) {
        world.store().setInt(game::ComfortSettings::LeftHandedKey, 1);
    });
    if (HasFatalFailure() || IsSkipped()) return;
    frames(2);
    const Image image = capture("left_handed");
    const Region joystick = regionOf("Joystick");
    const Region jump = regionOf("JumpButton");
    // The left edge is beyond 640, so the whole joystick lies in the right half; likewise the jump
    // button's right edge keeps all of it in the left half.
    EXPECT_GT(joystick.x0, kWidth / 2) << "the joystick on the right";
    EXPECT_LT(jump.x1, kWidth / 2) << "the buttons on the left";
    EXPECT_GT(controlPixels(image, joystick), 200);
    EXPECT_GT(controlPixels(image, jump), 200);
    const Region look = regionOf("CameraLookArea");
    // The look area takes the half opposite the joystick, exactly 0 to 640 after clipping to the
    // picture.
    EXPECT_EQ(look.x0, 0);
    EXPECT_EQ(look.x1, kWidth / 2);
}

TEST_F(FrontEndScreenshot, TheLowEndModeDrawsTheSceneAtHalfResolutionWithoutShadows) {
    open(3, [](engine::World& world) {
        world.store().setInt(game::ComfortSettings::LowEndModeKey, 1);
    });
    if (HasFatalFailure() || IsSkipped()) return;
    frames(2);
    EXPECT_EQ(world->time().targetFrameRate, game::ComfortSettings::LowEndFrameRate);
    EXPECT_TRUE(renderer->collect(*world).shadows.empty());
    EXPECT_EQ(renderer->collect(*world).sceneResolution, 0.5f);
    const Image low = capture("low_end");
    // Resets only the renderer's quality to its defaults; the stored setting stays and no frame is
    // stepped, so the two pictures differ by quality alone.
    renderer->quality = {};
    const Image full = capture("low_end_off");
    EXPECT_FALSE(renderer->collect(*world).shadows.empty()) << "shadows back at full quality";
    // The scene differs (coarser, no shadows); the level panel over the sky is the same.
    EXPECT_GT(screen_test::meanDifference(low, full, {0, 150, kWidth, 650}), 0.005f);
    EXPECT_LT(screen_test::meanDifference(low, full, regionOf("LevelNumber")), 0.01f);
    // A black low-end picture would also differ from the full one, so more than half of the 921600
    // pixels must have channels summing above 0.3.
    const int lit =
        countPixels(low, {0, 0, kWidth, kHeight}, [](Color c) { return c.r + c.g + c.b > 0.3f; });
    EXPECT_GT(lit, kWidth * kHeight / 2) << "the scene is drawn, not black";
}

}  // namespace

