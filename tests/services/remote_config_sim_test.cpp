/*
 * Drives the remote config simulator, and in the last test the analytics dependency check, through
 * worlds whose JSON scenario scripts the outcomes and delays. A small helper steps frames until a
 * fetch has ended; the tests then read the values, the fetch information and the count of server
 * contacts. Persistence is checked by giving a second world the same data folder, or by planting a
 * broken state file before the world is built. Thread checks note the thread id inside a
 * continuation and compare it with the world's main thread.
 */
#include "services/sim/analytics_sim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "tests/services/sim_world.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using pacerun_test::SimWorld;
using pacerun_test::TempDir;
using services::Done;
using services::LastFetchStatus;
using services::Task;

// Starts a fetch and steps until its task has ended.
Task<Done> fetch(SimWorld& sim, std::chrono::seconds cache = 60s) {
    // The cache argument is the age up to which an earlier fetch may answer, and 0 bypasses the
    // cache. If the task has not ended after runUntil's 30 seconds of game time, the expectation
    // fails but the pending task is still returned.
    Task<Done> task = sim->remoteConfig().fetchAsync(cache);
    EXPECT_TRUE(sim.runUntil([&] { return !task.isPending(); }));
    return task;
}

TEST(RemoteConfigSim, AThrottledFetchSaysUntilWhenAndLaterFetchesWaitWithoutAServerContact) {
    SimWorld sim(R"({"remoteConfig": {"fetch": "throttled", "throttleSeconds": 600,
                     "fetchLatency": 0.5}})");
    // The start is rounded down to whole seconds and taken before the fetch, so it can lie up to a
    // second before the real start.
    const auto start = std::chrono::floor<std::chrono::seconds>(sim.world.wallClock().now());
    EXPECT_TRUE(fetch(sim).isFaulted());
    services::ConfigInfo info = sim->remoteConfig().info();
    EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(info.lastFetchFailureReason, services::FetchFailureReason::Throttled);
    EXPECT_GE(info.throttledEndTime - start, 600s);
    // The two seconds of slack cover the fraction dropped by the rounding and the 0.5 s latency:
    // at worst about 1 + 0.5 s, plus a frame or so.
    EXPECT_LE(info.throttledEndTime - start, 602s);

    sim.run(5);
    EXPECT_TRUE(fetch(sim, 0s).isFaulted());
    // A fetch during the throttle neither extends it nor reaches the server. The cache age of 0
    // used for it rules out the cache as the reason for the unchanged contact count.
    EXPECT_EQ(sim->remoteConfig().info().throttledEndTime, info.throttledEndTime);
    EXPECT_EQ(sim->remoteConfig().serverContacts(), 1);
}

TEST(RemoteConfigSim, FetchesCloserThanTheMinimumIntervalAreThrottledAndTheCacheAnswersYoungOnes) {
    SimWorld sim(R"({"remoteConfig": {"fetch": "success", "minimumFetchInterval": 100,
                     "fetchLatency": 0.2, "serverValues": {"k": "v"}}})");
    EXPECT_TRUE(fetch(sim).isCompletedSuccessfully());
    EXPECT_TRUE(fetch(sim, 60s).isCompletedSuccessfully());  // from the cache
    EXPECT_EQ(sim->remoteConfig().serverContacts(), 1);
    EXPECT_TRUE(fetch(sim, 0s).isFaulted());  // the cache is bypassed, the server refuses
    EXPECT_EQ(sim->remoteConfig().info().lastFetchFailureReason,
              services::FetchFailureReason::Throttled);
    // Waiting 101 s passes the scripted minimum interval of 100 s, so the server accepts a fetch
    // again.
    sim.run(101);
    EXPECT_TRUE(fetch(sim, 0s).isCompletedSuccessfully());
    // The two contacts are the first and the last fetch; the one answered from the cache and the
    // refused one add none.
    EXPECT_EQ(sim->remoteConfig().serverContacts(), 2);
}

TEST(RemoteConfigSim, FetchedValuesTakeEffectOnlyWhenActivatedAndSurviveARestart) {
    TempDir data;
    const std::string scenario = R"({"remoteConfig": {"fetch": "success", "fetchLatency": 0.3,
        "serverValues": {"PreGameplayMhAds": "false"}}})";
    {
        SimWorld sim(scenario, 7, data.path());
        sim->remoteConfig().setDefaultsAsync({{"PreGameplayMhAds", true}});
        sim.run(0.1);
        // The boolean default reads back as text, the same form the server's "false" has.
        EXPECT_EQ(sim->remoteConfig().getValue("PreGameplayMhAds").stringValue(), "true");
        ASSERT_TRUE(fetch(sim).isCompletedSuccessfully());
        // The fetch has brought "false" by now, but until activation the value in effect is still
        // the default.
        EXPECT_TRUE(sim->remoteConfig().getValue("PreGameplayMhAds").booleanValue());
        Task<bool> activated = sim->remoteConfig().activateAsync();
        ASSERT_TRUE(sim.runUntil([&] { return !activated.isPending(); }));
        // result() is an optional, so this holds only if the task ended with a value and that
        // value is true.
        EXPECT_EQ(activated.result(), true);
        const services::ConfigValue value = sim->remoteConfig().getValue("PreGameplayMhAds");
        EXPECT_FALSE(value.booleanValue());
        EXPECT_EQ(value.source(), services::ValueSource::RemoteValue);
    }
    SimWorld restarted(scenario, 7, data.path());  // a new run on the same data folder
    // The default is true again and nothing has been fetched in this run, so a "false" below can
    // only come from what the first run left in the data folder.
    restarted->remoteConfig().setDefaultsAsync({{"PreGameplayMhAds", true}});
    const services::ConfigValue value = restarted->remoteConfig().getValue("PreGameplayMhAds");
    EXPECT_EQ(value.stringValue(), "false");
    EXPECT_EQ(value.source(), services::ValueSource::RemoteValue);
    EXPECT_EQ(restarted->remoteConfig().info().lastFetchStatus, LastFetchStatus::Success);
    // Still younger than the cache expiration: no server contact in the new run.
    EXPECT_TRUE(fetch(restarted).isCompletedSuccessfully());
    EXPECT_EQ(restarted->remoteConfig().serverContacts(), 0);
}

TEST(RemoteConfigSim, AFailedFetchKeepsTheDefaultsAndTheInformationSaysError) {
    // The outcomes are used in order, one for each fetch that gets to the server: the first fails,
    // the second succeeds.
    SimWorld sim(R"({"remoteConfig": {"fetch": ["failure", "success"], "fetchLatency": 0.2,
                     "serverValues": {"PreGameplayMhAds": "off"}}})");
    sim->remoteConfig().setDefaultsAsync({{"PreGameplayMhAds", true}});
    EXPECT_TRUE(fetch(sim).isFaulted());
    EXPECT_EQ(sim->remoteConfig().info().lastFetchFailureReason,
              services::FetchFailureReason::Error);
    EXPECT_TRUE(sim->remoteConfig().getValue("PreGameplayMhAds").booleanValue());
    EXPECT_TRUE(fetch(sim, 0s).isCompletedSuccessfully());  // the next outcome
}

TEST(RemoteConfigSim, TheFetchContinuationRunsOnTheWorkerAndSeesTheUpdatedInformation) {
    SimWorld sim(R"({"remoteConfig": {"fetch": "success", "fetchLatency": 0.2,
                     "completionThread": "worker"}})");
    // The continuation writes thread and status as plain variables and stores this flag last. The
    // main thread reads them only after it has seen the flag set, which makes both writes visible
    // to it; storing the flag earlier would be a data race.
    std::atomic<bool> done{false};
    std::thread::id thread;
    LastFetchStatus status = LastFetchStatus::Pending;
    services::RemoteConfig& remote = sim->remoteConfig();
    remote.fetchAsync(60s).continueWith([&](const Task<Done>&) {
        thread = std::this_thread::get_id();
        status = remote.info().lastFetchStatus;
        done.store(true);
    });
    ASSERT_TRUE(sim.runUntil([&] { return done.load(); }));
    EXPECT_NE(thread, sim.mainThread);
    // Seeing Success from inside the continuation shows that the fetch information is updated
    // before the task's continuations run.
    EXPECT_EQ(status, LastFetchStatus::Success);
}

TEST(RemoteConfigSim, AnUnreadableStateFileIsMovedAsideAndTheDefaultsApply) {
    TempDir data;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the simulators look for it.
    std::ofstream(data / "remote-config.json") << "{ not json";
    // The capture starts before the world is built, so a message logged while the simulators are
    // installed is counted too.
    engine::LogCapture log;
    SimWorld sim("{}", 7, data.path());
    sim->remoteConfig().setDefaultsAsync({{"k", true}});
    EXPECT_EQ(sim->remoteConfig().getValue("k").source(), services::ValueSource::DefaultValue);
    EXPECT_TRUE(std::filesystem::exists(data / "remote-config.json.unreadable"));
    EXPECT_EQ(log.countContaining("remote-config.json cannot be read; moved to"), 1);
}

TEST(AnalyticsSim, TheDependencyCheckAnswersTheScriptedStatusOnTheMainThreadContinuation) {
    // The first member is pasted into the scenario as raw JSON, so a status can be given as a
    // number or, with its own quotes, as a name.
    const std::pair<const char*, services::DependencyStatus> cases[] = {
        {"0", services::DependencyStatus::Available},
        {"5", services::DependencyStatus::UnavailableUpdateRequired},
        {"\"UnavailableOther\"", services::DependencyStatus::UnavailableOther},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        SimWorld sim(std::string(R"({"analytics": {"dependencySeconds": 1, "dependencyStatus": )") +
                     text + "}}");
        // An optional tells "not answered yet" apart from Available, which is a valid answer.
        std::optional<services::DependencyStatus> seen;
        std::thread::id thread;
        // The poster hands the continuation to the world's main thread queue, so it runs on this
        // thread whichever thread completes the check.
        sim->analytics().checkAndFixDependenciesAsync().continueOnMainThread(
            sim.world.mainThreadQueue().poster(), [&](const Task<services::DependencyStatus>& t) {
                seen = t.result();
                thread = std::this_thread::get_id();
            });
        // The answer is scripted for 1 s: at 0.9 s it must still be missing, and the wait below
        // allows one more second for it.
        sim.run(0.9);
        EXPECT_FALSE(seen);
        ASSERT_TRUE(sim.runUntil([&] { return seen.has_value(); }, 1));
        EXPECT_EQ(*seen, expected);
        EXPECT_EQ(thread, sim.mainThread);
    }
}

}  // namespace
