// Pictures of the interstitial countdown's panels and of the developer overlay, rendered
// offscreen at 1280x720 (Mesa, in process) over the game scene with the shipped scenario's
// simulators. The pictures are kept under the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/dev_overlay.h"
#include "app/display.h"
#include "app/session.h"
#include "content/ad_settings.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/ui/navigation.h"
#include "engine/ui/rect_transform.h"
#include "services/sim/simulators.h"
#include "tests/app/screen_tests/offscreen.h"
#include "tests/app/screen_tests/pixels.h"
#include "tests/support/gl_presence.h"

namespace {

using screen_test::kHeight;
using screen_test::kWidth;
using screen_test::outputDir;
using screen_test::at;
using screen_test::countPixels;
using screen_test::meanDifference;
using screen_test::Region;

using engine::Color;
using engine::render::Image;

// Each test steps a world by hand, takes pictures of it, and judges them by counting pixels of a
// colour inside an object's region or by comparing two pictures. SetUp builds the display, the
// simulators and the game scene in that order, and the tests then move time on through runUntil or
// single steps.
class AdPanelsScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown turns the log back on, and GoogleTest runs it even when SetUp fails or skips.
        engine::log::setStderrEnabled(false);
        options = screen_test::offscreenOptions("unused.png", false);
        SCREEN_TEST_OPEN_OFFSCREEN(display, options);
        const std::filesystem::path content = PACERUN_CONTENT_DIR;
        auto scenario = services::sim::loadScenario(content / "scenario.json");
        auto settings = content::loadAdSettings(content / "settings.json");
        // Both are dereferenced below, so a file that did not load ends SetUp here.
        ASSERT_TRUE(scenario && settings);
        world = std::make_unique<engine::World>(options.seed);
        engine::device(*world).setSystemMemoryMB(4096);
        engine::device(*world).setInternetReachability(
            engine::NetworkReachability::ViaLocalAreaNetwork);
        sims = &services::sim::Simulators::install(*world, {*scenario, options.seed, {}});
        // Stored before prepareWorld, so whatever that call builds finds the shipped ad settings
        // already in the world.
        world->state<content::AdSettings>() = *settings;
        app::prepareWorld(*world, options, display);
        renderer = world->system<engine::render::RenderSystem>();
    }
    void TearDown() override {
        // Null when SetUp returned before installing the simulators. They were installed into this
        // world, so they shut down while it still exists.
        if (sims) sims->shutdown();
        world.reset();  // before the display: the renderer needs its GL context
        engine::log::setStderrEnabled(true);
    }
    // Long frames (the cycle counts game time) up to `seconds` of game time.
    void runUntil(double seconds) {
        while (world->time().time < seconds) world->step(0.25f);
    }
    // Returns a value, so it cannot use ASSERT. A failed capture is recorded as a test failure and
    // yields an empty image.
    Image capture(const std::string& name) {
        auto image = renderer->capture(*world);
        EXPECT_TRUE(image);
        if (!image) return {};
        EXPECT_TRUE(engine::render::writePng(outputDir() / (name + ".png"), *image));
        return *image;
    }
    // The object's rectangle in picture pixels. A missing object is reported by name and does not
    // stop the test here.
    Region regionOf(const std::string& name) {
        EXPECT_TRUE(world->find(name)) << name;
        return screen_test::regionOf(*world, name, kWidth, kHeight);
    }

    app::RunOptions options;
    app::Display display;
    std::unique_ptr<engine::World> world;
    // Not owned, and null until SetUp has installed the simulators.
    services::sim::Simulators* sims = nullptr;
    engine::render::RenderSystem* renderer = nullptr;
};

// The green floor keeps orange out and the blue ceiling keeps white out: (1, 0.85, 0.2) counts,
// (1, 0.5, 0) and (1, 1, 1) do not.
bool yellowish(Color c) {
    return c.r > 0.7f && c.g > 0.6f && c.b < 0.5f;
}
// The smallest channel decides, so all three must exceed 0.8: (0.9, 0.9, 0.7) does not count.
bool whitish(Color c) {
    return std::min({c.r, c.g, c.b}) > 0.8f;
}
// Green must lead both other channels by more than 0.2, which rules out white and grey however
// bright they are.
bool greenish(Color c) {
    return c.g > 0.5f && c.g > c.r + 0.2f && c.g > c.b + 0.2f;
}

TEST_F(AdPanelsScreenshot, TheCountdownShowsItsSecondsAndTheAdsPanelDimsTheGameUnderItsButtons) {
    // The time is checked before each step, so this stops on the first frame at or past 63.5 s.
    runUntil(63.5);
    engine::GameObject* countdown = world->find("AdCountdownPanel");
    ASSERT_TRUE(countdown) << "no countdown at 63.5 s";
    const Image with = capture("ad_countdown");
    const Region panel = regionOf("AdCountdownPanel");
    const Region text = regionOf("CountdownText");
    // No step runs between the two captures, so the game behind the panel stays put and the
    // difference comes from the panel. The regions are read beforehand, while it is still active.
    countdown->setActive(false);
    const Image without = capture("ad_countdown_hidden");
    countdown->setActive(true);
    EXPECT_GT(meanDifference(with, without, panel), 0.05f);
    EXPECT_GT(countPixels(with, text, yellowish), 300) << "the seconds in yellow";

    while (!world->find("AdsPanel")) world->step(0.25f);
    // The loop above waits for the panel itself instead of a fixed time, so the picture is taken
    // on the first quarter-second step that has it.
    const Image ads = capture("ad_panel");
    const Region button = regionOf("ShowAdButton");
    const Region bonus = regionOf("RewardedButton");
    // The limit follows the button's size: at 300 by 80 pixels, more than 12000 of the 24000 must
    // match.
    EXPECT_GT(countPixels(ads, button, [](Color c) { return c.r > 0.8f && c.g > 0.5f; }),
              button.area() / 2)
        << "the orange WATCH AD button";
    // Blue has to lead red by more than 0.4, so white lettering on the button does not count.
    EXPECT_GT(countPixels(ads, bonus, [](Color c) { return c.b > 0.8f && c.b > c.r + 0.4f; }),
              bonus.area() / 3)
        << "the blue BONUS AD button";
    // Outside the box the game shows through, darker.
    const Region corner{0, 0, 200, 120};
    world->find("AdsPanel")->setActive(false);
    const Image undimmed = capture("ad_panel_hidden");
    // Sums the three channels over the 200 by 120 corner. Both pictures use the same 24000 pixels,
    // so the sums compare without averaging: at 1.5 a pixel the undimmed corner gives 36000, and
    // the dimmed one must stay below 21600.
    auto brightness = [&](const Image& image) {
        double sum = 0;
        for (int y = corner.y0; y < corner.y1; ++y)
            for (int x = corner.x0; x < corner.x1; ++x) {
                const Color c = at(image, x, y);
                sum += c.r + c.g + c.b;
            }
        return sum;
    };
    EXPECT_LT(brightness(ads), 0.6 * brightness(undimmed));
}

TEST_F(AdPanelsScreenshot, TheGamepadFocusesWatchAdWithAVisibleFrameAndSouthPressesIt) {
    while (!world->find("AdsPanel")) world->step(0.25f);
    auto* input = world->system<engine::input::InputSystem>();
    ASSERT_TRUE(input);
    // Input takes effect in a step, so the button is held across one frame and released
    // afterwards.
    input->gamepadButton(engine::input::GamepadButton::DpadRight, true);
    world->step(1.0f / 60.0f);
    input->gamepadButton(engine::input::GamepadButton::DpadRight, false);
    const Image focused = capture("ad_panel_focused");
    const Region button = regionOf("ShowAdButton");
    // A ring just outside the button: the highlight frame, absent from the unfocused panel.
    const Region below{button.x0, button.y0 - 4, button.x1, button.y0};
    const Region left{button.x0 - 4, button.y0, button.x0, button.y1};
    // For a button 300 pixels wide this strip holds 1200 pixels: over 900 must be white with the
    // focus, and under 300 without it.
    EXPECT_GT(countPixels(focused, below, whitish), below.area() * 3 / 4);
    EXPECT_GT(countPixels(focused, left, whitish), left.area() * 3 / 4);
    // Only the focus changes between the two captures, so white that disappears from the strip
    // belonged to the frame.
    world->system<engine::ui::Navigation>()->clearFocus();
    const Image unfocused = capture("ad_panel_unfocused");
    EXPECT_LT(countPixels(unfocused, below, whitish), below.area() / 4);

    // The focus was just cleared, so a d-pad press has to bring it back to a button before South
    // has anything to press.
    input->gamepadButton(engine::input::GamepadButton::DpadLeft, true);
    world->step(1.0f / 60.0f);
    input->gamepadButton(engine::input::GamepadButton::DpadLeft, false);
    // South is never released here: the panel must be gone after the single step that sees it go
    // down.
    input->gamepadButton(engine::input::GamepadButton::South, true);
    world->step(1.0f / 60.0f);
    EXPECT_FALSE(world->find("AdsPanel")) << "WATCH AD pressed with South goes to the ad";
}

TEST_F(AdPanelsScreenshot, TheOverlayShowsItsLinesAndTheFrameGraph) {
    app::DevOverlay& overlay = app::installDevOverlay(*world, &sims->records(), true);
    // 1200 steps of a sixtieth make 20 seconds of evenly long frames, which the graph check below
    // relies on.
    for (int i = 0; i < 20 * 60; ++i) world->step(1.0f / 60.0f);
    const Image shown = capture("dev_overlay");
    const Region panel = regionOf("DevOverlayPanel");
    const Region graph = regionOf("DevOverlayGraph");
    const Region text = regionOf("DevOverlayText");
    overlay.setShown(false);
    const Image hidden = capture("dev_overlay_hidden");
    EXPECT_GT(meanDifference(shown, hidden, panel), 0.05f);
    // Some 1000 white pixels inside the text region show that lines were drawn, without tying the
    // test to their wording.
    EXPECT_GT(countPixels(shown, text, whitish), 1000) << "the status lines in white";
    // Steady 60 Hz frames: a flat row of green bars along the graph's width.
    EXPECT_GT(countPixels(shown, graph, greenish), (graph.x1 - graph.x0) * 10);
}

}  // namespace
