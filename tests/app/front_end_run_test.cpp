// The front end played from outside: a player's clicks, scripted, from the splash through the
// mode choice and the main menu (claiming the day's reward) into the game, and the next day's
// run offering day 2. Headless runs at 1280x720; the canvases scale their 1920x1080 layout by 2/3.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/run_pacerun.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace pacerun_test;

// A left click at (x, y) at `time` game seconds: the press, and the lift a frame's time later.
std::string click(double time, int x, int y) {
    const std::string at = ", \"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y);
    return "{\"time\": " + std::to_string(time) + ", \"type\": \"mouseDown\"" + at + "}, " +
           "{\"time\": " + std::to_string(time + 0.05) + ", \"type\": \"mouseUp\"" + at + "}";
}

bool mentions(const RunResult& run, const std::string& text) {
    return run.err.find(text) != std::string::npos;
}

TEST(FrontEndRun, ClicksLeadFromTheSplashIntoTheGameAndTheNextDayOffersDayTwo) {
    TempDir scratch;
    const std::string data = (scratch / "data").string();
    // The splash loads on by itself after 1 s; the mode choice's first button is left of the
    // centre; the reward panel's claim button below its days; the start button above the centre.
    const std::filesystem::path script = scratch / "front_end.json";
    std::ofstream(script) << "[" << click(2.0, 293, 360) << ", " << click(4.5, 640, 250) << ", "
                          << click(5.5, 640, 387) << "]";
    const RunResult first = runPacerun(
        {"--headless", "--scene", "0", "--seconds", "9", "--data-dir", data, "--input-script",
         script.string(), "--now", "2026-05-01T09:30:00Z"},
        scratch.path());
    ASSERT_EQ(first.exitCode, 0) << describe(first);
    const auto summary = parseSummary(first.out);
    ASSERT_TRUE(summary) << describe(first);
    EXPECT_EQ(summary->count("coins"), 100) << summary->line;
    EXPECT_TRUE(mentions(first, "Daily reward: day 1 of 7 is due (100 coins)")) << describe(first);
    EXPECT_TRUE(mentions(first, "Starting Level 1")) << "the game scene started\n"
                                                     << describe(first);

    // A day later (the first run's claim came some seconds after its start).
    const RunResult next = runPacerun({"--headless", "--scene", "2", "--frames", "3", "--data-dir",
                                       data, "--now", "2026-05-02T09:31:00Z"},
                                      scratch.path());
    ASSERT_EQ(next.exitCode, 0) << describe(next);
    EXPECT_TRUE(mentions(next, "Daily reward: day 2 of 7 is due (200 coins)")) << describe(next);
    const auto nextSummary = parseSummary(next.out);
    ASSERT_TRUE(nextSummary) << describe(next);
    EXPECT_EQ(nextSummary->count("coins"), 100) << "not claimed yet\n" << nextSummary->line;

    // Only 23 hours after the claim: nothing is due.
    const RunResult early = runPacerun({"--headless", "--scene", "2", "--frames", "3",
                                        "--data-dir", data, "--now", "2026-05-02T08:30:00Z"},
                                       scratch.path());
    ASSERT_EQ(early.exitCode, 0) << describe(early);
    EXPECT_FALSE(mentions(early, "is due")) << describe(early);
}

TEST(FrontEndRun, AutoplayClaimsTheRewardAndStartsTheGame) {
    TempDir scratch;
    const RunResult run =
        runPacerun({"--headless", "--autoplay", "--scene", "0", "--seconds", "12", "--data-dir",
                    (scratch / "data").string()},
                   scratch.path());
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    const auto summary = parseSummary(run.out);
    ASSERT_TRUE(summary) << describe(run);
    EXPECT_EQ(summary->count("coins"), 100) << summary->line;
    EXPECT_GT(summary->distanceWalked, 0) << summary->line;
}

}  // namespace
