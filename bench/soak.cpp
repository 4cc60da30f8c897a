// pacerun-soak: the executable's own session (headless, autoplay from the splash through the mode
// choice and the main menu's daily reward into the game, the shipped scenario and simulators, the
// countdown's ad breaks pressed for the player (the rewarded "BONUS AD" at every other one where
// it is ready, "WATCH AD" otherwise), a trip to the background every few minutes, the
// wall clock set by --now) for ten game hours at fixed 1/60 s frames, as fast as the machine runs
// it. At 1 min, 10 min, 1 h and every hour after it prints what should stay flat (see
// tests/support/soak_probe.h), then one final line:
//
//   soak-result hours=10 rss_peak_1min_MB=.. rss_peak_end_MB=.. rss_peak_growth_MB=0.34 (goal < 1)
//     heap_in_use_growth_MB=.. wal_max_KB=.. (goal <= 5120) pool_total=.. pool_as_predicted=yes
//     subscriptions=.. subscriptions_as_predicted=yes ad_network_live_ads=.. unexpected_log_lines=0
//     status=ok
//
// Exit status: 0 when every goal held, 1 when the run itself failed, 3 when a goal was missed.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/run_options.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/store/sqlite_store.h"
#include "tests/support/soak_probe.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double kGoalGrowthMB = 1.0;  // peak resident memory after the first minute

struct Mark {
    double seconds;
    std::string label;
};

// 1 min, 10 min, 1 h, then every hour, and the end of the run.
std::vector<Mark> marks(double endSeconds) {
    std::vector<Mark> out;
    for (const Mark& m : {Mark{60, "1min"}, Mark{600, "10min"}})
        if (m.seconds < endSeconds) out.push_back(m);
    for (int hour = 1; hour * 3600.0 < endSeconds; ++hour)
        out.push_back({hour * 3600.0, std::to_string(hour) + "h"});
    char end[32];
    std::snprintf(end, sizeof end, "end(%gh)", endSeconds / 3600.0);
    out.push_back({endSeconds, end});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{
        "Ten game hours of headless autoplay with the ads and the reward; prints memory, "
        "write-ahead log, text pool, subscription and log figures along the way"};
    double hours = 10;
    double pauseEveryMinutes = 5;
    double pauseSeconds = 3;
    std::uint64_t seed = 1;
    std::string now = "2026-05-01T20:00:00Z";
    std::string dataDir;
    cli.add_option("--hours", hours, "Game hours to run")->check(CLI::Range(0.02, 48.0));
    cli.add_option("--pause-every", pauseEveryMinutes,
                   "Minutes of run time between trips to the background")
        ->check(CLI::Range(0.5, 600.0));
    cli.add_option("--pause-seconds", pauseSeconds, "Seconds each trip lasts")
        ->check(CLI::Range(0.1, 60.0));
    cli.add_option("--seed", seed, "The run's seed");
    cli.add_option("--now", now, "The wall clock's start (the daily reward reads it)");
    bool exitAtEnd = false;
    cli.add_flag("--exit-at-end", exitAtEnd,
                 "End the process at the last sample, before anything is torn down, so a heap "
                 "profiler (heaptrack) lists what is live at that moment as leaked; compare two "
                 "lengths with heaptrack_print --diff");
    cli.add_option("--data", dataDir,
                   "Data folder to play in (kept afterwards); default: a fresh temporary one");
    CLI11_PARSE(cli, argc, argv);

    std::optional<pacerun_test::TempDir> temp;
    app::RunOptions options;
    if (dataDir.empty()) {
        temp.emplace("pacerun-soak");
        if (temp->path().empty()) {
            std::fprintf(stderr, "pacerun-soak: cannot make a temporary data folder\n");
            return 1;
        }
        options.dataDir = temp->path() / "data";
    } else {
        options.dataDir = dataDir;
    }
    options.headless = true;
    options.autoplay = true;
    options.quiet = true;
    options.scene = 0;
    options.seed = seed;
    options.seconds = hours * 3600.0;
    options.contentDir = PACERUN_CONTENT_DIR;
    std::string clockError;
    options.now = engine::WallClock::parse(now, &clockError);
    if (!options.now) {
        std::fprintf(stderr, "pacerun-soak: --now %s: %s\n", now.c_str(), clockError.c_str());
        return 2;
    }
    // Trips to the background in run time; an app-open ad may show after each.
    for (double at = pauseEveryMinutes * 60.0; at < *options.seconds;
         at += pauseEveryMinutes * 60.0)
        options.pauses.push_back({at, pauseSeconds});

    const std::vector<Mark> due = marks(*options.seconds);
    std::size_t next = 0;
    std::optional<pacerun_test::SoakSample> first, last;
    bool subscriptionsHeld = true, poolHeld = true;
    pacerun_test::BonusAdTaker bonusAds;
    pacerun_test::SoakProbe probe(options.dataDir);
    std::printf("soak data=%s hours=%g pauses=%zu every %g min\n", options.dataDir.c_str(), hours,
                options.pauses.size(), pauseEveryMinutes);
    std::fflush(stdout);
    const int status = app::runSession(options, [&](engine::World& world, long framesRun) {
        // Even under --quiet the designed error lines (thousands of banner reports) reach
        // standard error; the probe tallies them instead.
        if (framesRun == 1) engine::log::setStderrEnabled(false);
        probe.afterFrame(world);
        bonusAds.afterFrame(world);
        if (next >= due.size() || world.time().time < due[next].seconds - 1e-9) return;
        pacerun_test::SoakSample sample = probe.sample(world);
        std::printf("%s\n",
                    pacerun_test::formatSample(sample, due[next].label, probe.logTally()).c_str());
        std::fflush(stdout);
        subscriptionsHeld = subscriptionsHeld && sample.offPrediction().empty();
        poolHeld = poolHeld && sample.poolAsPredicted();
        if (!first) first = sample;
        last = std::move(sample);
        ++next;
        if (exitAtEnd && next == due.size()) std::_Exit(0);
    });
    engine::log::setFile({});
    engine::log::setStderrEnabled(true);
    if (status != 0 || !first || !last) {
        std::fprintf(stderr, "pacerun-soak: the run failed with status %d (see %s/pacerun.log)\n",
                     status, options.dataDir.c_str());
        return 1;
    }
    const double growth = last->peakRssMB - first->peakRssMB;
    const bool growthHeld = growth < kGoalGrowthMB;
    const bool logHeld = last->unexpectedLines == 0;
    // The store keeps its log within about its limit (engine/store/checkpoint_thread.h): it starts
    // the log over at half of it and cuts it back to it after a checkpoint, and what is committed
    // while a restart waits can overshoot a little. A quarter more means it lost track.
    const auto walGoal = static_cast<std::uintmax_t>(engine::SqliteStore::kLogLimitBytes) * 5 / 4;
    const bool walHeld = last->walMaxBytes <= walGoal;
    const bool ok = growthHeld && subscriptionsHeld && poolHeld && logHeld && walHeld;
    std::printf(
        "soak-result hours=%g rss_peak_1min_MB=%.2f rss_peak_end_MB=%.2f rss_peak_growth_MB=%.2f "
        "(goal < %.0f) heap_in_use_growth_MB=%.2f wal_max_KB=%.0f (goal <= %.0f) pool_total=%zu "
        "pool_as_predicted=%s subscriptions=%zu subscriptions_as_predicted=%s "
        "ad_network_live_ads=%zu ad_breaks=%ld bonus_ads=%ld unexpected_log_lines=%ld "
        "status=%s\n",
        hours, first->peakRssMB, last->peakRssMB, growth, kGoalGrowthMB,
        last->heapInUseMB - first->heapInUseMB, static_cast<double>(last->walMaxBytes) / 1024.0,
        static_cast<double>(walGoal) / 1024.0, last->poolTotal, poolHeld ? "yes" : "no",
        last->subscriptions(), subscriptionsHeld ? "yes" : "no", last->adNetworkLiveAds,
        bonusAds.breaks(), bonusAds.taken(), last->unexpectedLines, ok ? "ok" : "goal missed");
    return ok ? 0 : 3;
}
