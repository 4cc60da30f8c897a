// The developer overlay over a headless game scene with the SDK simulators of the shipped
// scenario: what it says of the formats, the countdown and the records, its frame-time samples,
// and F3.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dev_overlay.h"
#include "app/display.h"
#include "app/session.h"
#include "content/ad_settings.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "services/sim/simulators.h"

namespace {

TEST(DevOverlayText, EachFormatStateHasItsWording) {
    struct Case {
        app::FormatView view;
        std::string text;
    };
    const std::vector<Case> cases{
        {{}, "not loaded"},
        {{.loadStarted = true}, "loading"},
        {{.loadStarted = true, .ready = true}, "ready"},
        {{.loadStarted = true, .ready = true, .showing = true}, "showing"},
        {{.loadStarted = true, .reloadIn = 3.2, .failures = 2}, "retry in 4 s (failures 2)"},
        {{.loadStarted = true, .reloadIn = 0.4}, "reload in 1 s"},
        // A format on screen is showing even while a reload of an earlier ad is pending.
        {{.loadStarted = true, .showing = true, .reloadIn = 1.0}, "showing"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::formatStateText(c.view), c.text);
    // The time is printed with three decimals, 12.5 becoming 12.500, and the fields follow in the
    // order service, type, name.
    EXPECT_EQ(app::recordText({{"t", 12.5},
                               {"service", "mediation"},
                               {"type", "event"},
                               {"name", "interstitial.loaded"}}),
              "  12.500 mediation event interstitial.loaded");
}

class DevOverlayRun : public ::testing::Test {
protected:
    // The order matters: the overlay is handed the simulators' records, so the simulators must be
    // installed before it, and the device values and ad settings are in the world before the scene
    // is prepared.
    void SetUp() override {
        engine::log::setStderrEnabled(false);
        options.headless = true;
        options.contentDir = PACERUN_CONTENT_DIR;
        const std::filesystem::path content = PACERUN_CONTENT_DIR;
        auto scenario = services::sim::loadScenario(content / "scenario.json");
        auto settings = content::loadAdSettings(content / "settings.json");
        // Both results are dereferenced below. A failure here ends SetUp with sims still null, and
        // gtest then skips the test body but still calls TearDown.
        ASSERT_TRUE(scenario && settings);
        engine::device(world).setSystemMemoryMB(4096);
        engine::device(world).setInternetReachability(
            engine::NetworkReachability::ViaLocalAreaNetwork);
        sims = &services::sim::Simulators::install(world, {*scenario, 1, {}});
        world.state<content::AdSettings>() = *settings;
        app::prepareWorld(world, options, display);
        overlay = &app::installDevOverlay(world, &sims->records(), true);
    }
    // Runs after a failed SetUp too, hence the null check. The log switch outlives the fixture, so
    // it is turned back on for the tests that follow.
    void TearDown() override {
        if (sims) sims->shutdown();
        engine::log::setStderrEnabled(true);
    }
    // Steps whole frames, so it may pass the target by up to one frame. It never returns if the
    // game clock stops short of the target.
    void runUntil(double gameSeconds) {
        while (world.time().time < gameSeconds) world.step(1.0f / 60.0f);
    }
    // Finds the head anywhere in the text, not only at a line's start. The two leading spaces
    // callers pass for a format keep it from matching a record such as "mediation event
    // interstitial.loaded", where one space precedes the name. On a last line without a newline,
    // substr clamps the huge length to the end of the text.
    std::string lineStarting(const std::string& head) {
        const std::string& text = overlay->statusText();
        const auto at = text.find(head);
        if (at == std::string::npos) return "";
        return text.substr(at, text.find('\n', at) - at);
    }

    app::RunOptions options;
    app::Display display;
    // Declared after the options and the display, so it is destroyed before them.
    engine::World world{1};
    services::sim::Simulators* sims = nullptr;
    app::DevOverlay* overlay = nullptr;
};

TEST_F(DevOverlayRun, ShowsTheFormatsTheCountdownTheLastFiveRecordsAndThreeHundredFrames) {
    EXPECT_EQ(lineStarting("  interstitial"), "");  // nothing until its first frame
    world.step(1.0f / 60.0f);
    EXPECT_EQ(lineStarting("  interstitial"), "  interstitial  not loaded");

    runUntil(30);
    EXPECT_EQ(lineStarting("  interstitial"), "  interstitial  ready");
    EXPECT_EQ(lineStarting("  rewarded"), "  rewarded      ready");
    EXPECT_EQ(lineStarting("COUNTDOWN"), "COUNTDOWN  next in 31 s");

    // The record lines are the record's last five, oldest first.
    const auto lines = sims->records().lines();
    // Guards the unsigned subtraction below, which would wrap round with fewer than five lines.
    ASSERT_GE(lines.size(), 5u);
    std::string expected = "RECORDS";
    for (std::size_t i = lines.size() - 5; i < lines.size(); ++i)
        expected += "\n  " + app::recordText(lines[i]);
    // With the heading in front and FRAME right behind, the match fails if a sixth record or any
    // other line is shown.
    EXPECT_NE(overlay->statusText().find(expected + "\nFRAME"), std::string::npos)
        << overlay->statusText();

    // Thirty seconds make about 1800 frames, so the overlay must have dropped all but the latest
    // 300. Each step lasts 1/60 s, or 16.67 ms, which makes the current and the worst time read
    // the same.
    ASSERT_EQ(overlay->frameMilliseconds().size(), 300u);
    for (float ms : overlay->frameMilliseconds()) EXPECT_NEAR(ms, 1000.0f / 60.0f, 0.01f);
    EXPECT_EQ(lineStarting("FRAME"), "FRAME  16.7 ms, worst 16.7 ms of the last 300");

    // This falls between the end of the 60 s wait and the break near 70 s.
    runUntil(61.5);
    EXPECT_EQ(lineStarting("COUNTDOWN"), "COUNTDOWN  counting down 00:09");
    // The ads panel freezes the game clock: step frames, not game time.
    runUntil(69.9);
    // Half a second of frames, while the break is only about six frames away; runUntil with a
    // target past the break would loop forever.
    for (int i = 0; i < 30; ++i) world.step(1.0f / 60.0f);
    EXPECT_EQ(lineStarting("COUNTDOWN"), "COUNTDOWN  ads panel up, game frozen");
}

TEST_F(DevOverlayRun, F3HidesAndShowsItAndItKeepsSamplingWhileHidden) {
    auto* input = world.system<engine::input::InputSystem>();
    ASSERT_TRUE(input);
    // A press takes two frames, one with the key down and one with it up, and so adds two samples.
    auto press = [&] {
        input->keyDown(engine::input::Key::F3);
        world.step(1.0f / 60.0f);
        input->keyUp(engine::input::Key::F3);
        world.step(1.0f / 60.0f);
    };
    world.step(1.0f / 60.0f);
    ASSERT_TRUE(overlay->shown());
    press();
    EXPECT_FALSE(overlay->shown());
    // Steps twice as long as the others, so a last sample of 33.3 ms can only have been taken
    // while the overlay was hidden.
    for (int i = 0; i < 10; ++i) world.step(1.0f / 30.0f);
    // 1 first frame + 2 for the press + 10 hidden = 13.
    EXPECT_EQ(overlay->frameMilliseconds().size(), 13u);  // one sample in each frame so far
    EXPECT_NEAR(overlay->frameMilliseconds().back(), 1000.0f / 30.0f, 0.01f);
    press();
    EXPECT_TRUE(overlay->shown());
}

}  // namespace
