// Twenty game minutes of the executable's own session in process, as the soak benchmark runs ten
// hours of it: headless autoplay from the splash through the daily reward into the game, the
// shipped scenario and simulators, the ad breaks pressed for the player (the rewarded ad at every
// other one), a trip to the background every two minutes. Whatever the run did, the ad hub's
// subscriptions are what its rules make of the recorded SDK traffic, the text pool made no text it
// did not need, the second network's ads are freed, the world's objects stay level and the log
// holds no warning or error but the designed ones. (Memory figures are the benchmark's:
// build/bench/pacerun-soak.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_options.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "tests/support/soak_probe.h"
#include "tests/support/temp_dir.h"

namespace {

std::string describe(const pacerun_test::SoakSample& sample,
                     const std::vector<pacerun_test::LogTally>& log) {
    return pacerun_test::formatSample(
        sample, std::to_string(static_cast<long>(sample.gameSeconds / 60)) + "min", log);
}

TEST(SoakRun, TwentyGameMinutesLeaveNothingBehind) {
    pacerun_test::TempDir dir("pacerun-soak-test");
    ASSERT_FALSE(dir.path().empty());
    app::RunOptions options;
    options.headless = true;
    options.autoplay = true;
    options.quiet = true;
    options.scene = 0;
    options.seconds = 20 * 60;
    options.dataDir = dir / "data";
    options.contentDir = PACERUN_CONTENT_DIR;
    options.now = engine::WallClock::parse("2026-05-01T23:50:00Z");
    for (double at = 120; at < *options.seconds; at += 120) options.pauses.push_back({at, 3});

    // A save or a sync held back by the disk is retried and said so; how often that happens
    // depends on the machine's load, so it is the benchmark's figure, not this test's.
    std::vector<pacerun_test::ExpectedLine> expected = pacerun_test::designedLogLines();
    expected.push_back({engine::LogLevel::Warning, "Store: progress is not being saved", true});
    expected.push_back({engine::LogLevel::Warning, "Store: background sync of ", true});
    pacerun_test::BonusAdTaker bonusAds;
    pacerun_test::SoakProbe probe(options.dataDir, expected);
    std::vector<pacerun_test::SoakSample> samples;
    std::vector<std::string> descriptions;
    const int status = app::runSession(options, [&](engine::World& world, long framesRun) {
        // Even under --quiet the designed error lines (thousands of banner reports) reach
        // standard error; the probe tallies them instead.
        if (framesRun == 1) engine::log::setStderrEnabled(false);
        probe.afterFrame(world);
        bonusAds.afterFrame(world);
        if (world.time().time < (static_cast<double>(samples.size()) + 1) * 300 - 1e-9) return;
        samples.push_back(probe.sample(world));
        descriptions.push_back(describe(samples.back(), probe.logTally()));
    });
    engine::log::setFile({});
    engine::log::setStderrEnabled(true);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(samples.size(), 4u);

    // The run did what a player's session does, so the checks below have something to hold.
    EXPECT_GE(probe.traffic("interstitial.show"), 5);
    EXPECT_GE(bonusAds.taken(), 2);
    EXPECT_GE(probe.traffic("rewarded.show"), 3);
    EXPECT_GE(probe.traffic("banner.show"), 20);
    EXPECT_GE(probe.traffic("banner.revenuePaid"), 10);
    EXPECT_GE(samples.back().poolPeakActive, 2u);

    const pacerun_test::SoakSample& first = samples.front();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const pacerun_test::SoakSample& s = samples[i];
        SCOPED_TRACE(descriptions[i]);
        EXPECT_TRUE(s.offPrediction().empty());
        EXPECT_TRUE(s.poolAsPredicted());
        EXPECT_EQ(s.unexpectedLines, 0);
        // The hub's current app-open ad, an interstitial of each manager, the medium rectangle.
        EXPECT_LE(s.adNetworkLiveAds, 4u);
        // Objects made for an ad on screen come and go; nothing piles up by the ad or the minute.
        EXPECT_LE(s.objects, first.objects + 20);
        EXPECT_LE(s.components, first.components + 60);
        EXPECT_LE(s.routines, first.routines + 10);
        EXPECT_LE(s.delayedCalls, 10u);
    }
}

}  // namespace
