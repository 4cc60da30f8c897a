// The interstitial countdown in headless runs of the executable, read from the simulators'
// records: a five-minute autoplay run breaks for an ad every 70 s of game time, takes one
// rewarded ad through the ads panel, and its summary agrees with the record.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/app/run_pacerun.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace pacerun_test;

// Game times of the records named `name`.
std::vector<double> Times(const std::filesystem::path& file, const std::string& name) {
    std::vector<double> times;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json entry = nlohmann::json::parse(line);
        if (entry.at("name") == name) times.push_back(entry.at("t").get<double>());
    }
    return times;
}

TEST(CountdownRun, FiveMinutesOfAutoplayBreakForAnAdEverySeventySecondsAndTakeOneRewarded) {
    TempDir scratch;
    const std::filesystem::path data = scratch / "data";
    const RunResult run = runPacerun(
        {"--headless", "--quiet", "--autoplay", "--seconds", "300", "--data-dir", data.string()},
        scratch.path());
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    const auto summary = parseSummary(run.out);
    ASSERT_TRUE(summary) << run.out;
    const std::filesystem::path records = data / "services.jsonl";

    // Each break: 60 s of waiting and 10 s of countdown in game time; the frozen panel and the ad
    // take no game time. At the first break the rewarded ad is taken: its reward unfreezes the
    // game at once, under the panel, and the game runs the second until WATCH AD is pressed; the
    // next interval counts from the reward.
    const auto rewarded = Times(records, "rewarded.show");
    ASSERT_EQ(rewarded.size(), 1u);
    EXPECT_NEAR(rewarded[0], 70.0, 0.1) << "taken at the first break";
    const auto rewards = Times(records, "rewarded.receivedReward");
    ASSERT_EQ(rewards.size(), 1u);
    const auto shows = Times(records, "interstitial.show");
    ASSERT_EQ(shows.size(), 4u) << summary->line;
    EXPECT_GT(shows[0], rewards[0] + 0.5);
    EXPECT_LT(shows[0], rewards[0] + 1.5);
    for (std::size_t i = 1; i < shows.size(); ++i)
        EXPECT_NEAR(shows[i], rewards[0] + 70.0 * i, 0.1) << "break " << i + 1;
    EXPECT_FALSE(Times(records, "banner.show").empty());

    EXPECT_EQ(summary->count("interstitials"),
              static_cast<int>(Times(records, "interstitial.revenuePaid").size()));
    EXPECT_EQ(summary->count("rewarded"),
              static_cast<int>(Times(records, "rewarded.revenuePaid").size()));
    EXPECT_GE(summary->count("interstitials"), 4);
    EXPECT_GE(summary->count("rewarded"), 1);
    EXPECT_GT(summary->count("banner impressions"), 0);
    EXPECT_GT(summary->revenueUsd, 0);
}

TEST(CountdownRun, AHeadlessRunWithoutAutoplayGoesOnPastTheAdBreak) {
    TempDir scratch;
    const RunResult run = runPacerun(
        {"--headless", "--quiet", "--seconds", "150", "--data-dir", (scratch / "data").string()},
        scratch.path());
    EXPECT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_EQ(Times(scratch / "data" / "services.jsonl", "interstitial.show").size(), 2u);
}

}  // namespace
