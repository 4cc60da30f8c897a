/*
 * Checks how the remote-configuration holder answers its one switch before, during and after a
 * fetch, and what it logs. Until Initialize succeeds the holder answers true by itself; afterwards
 * it asks the service, where true is registered as the default and an activated value replaces it.
 * Initialize starts the fetch, and the continuation logs the outcome and activates the data only
 * on success. Tests end the fake fetch by hand, and no frame is needed for the continuation to
 * run.
 */
#include <gtest/gtest.h>

#include <thread>

#include "monetisation_fixture.h"

namespace monetisation_test {
namespace {

using services::FetchFailureReason;
using services::LastFetchStatus;

// Starts each test with the scene loaded but no frame run, so the hub in that scene has not gone
// through its start-up.
class RemoteValuesTest : public MonetisationTest {
protected:
    RemoteValuesTest() {
        loadScene();
        // Whatever loading the scene wrote is dropped, so tests can compare the complete log and
        // journal with what they caused themselves.
        log.clear();
        sdk.journal.clear();
    }
    std::vector<std::string> logTexts() const {
        std::vector<std::string> out;
        for (const engine::LogLine& line : log.lines()) out.push_back(line.text);
        return out;
    }
};

TEST_F(RemoteValuesTest, BeforeInitializeTheSwitchAnswersTrueWithoutAskingOrLogging) {
    // With false waiting in the service, an answer of true can only come from the holder's own
    // default.
    sdk.remoteConfig.active["PreGameplayMhAds"] = "false";
    EXPECT_TRUE(remoteValues->IsPreGameplayMhAds());
    EXPECT_TRUE(sdk.journal.calls().empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(RemoteValuesTest, InitializeRegistersTheDefaultAndStartsOneFetchOnlyOnce) {
    remoteValues->Initialize();
    EXPECT_TRUE(remoteValues->IsInitialized());  // while the fetch is still running
    ASSERT_TRUE(sdk.remoteConfig.defaults);
    EXPECT_EQ(*sdk.remoteConfig.defaults,
              (services::ConfigDefaults{{"PreGameplayMhAds", services::ConfigDefault{true}}}));
    EXPECT_EQ(sdk.remoteConfig.cacheExpiration, std::chrono::seconds(60));
    EXPECT_EQ(sdk.journal.texts(),
              (std::vector<std::string>{"remoteConfig.setDefaults", "remoteConfig.fetch"}));
    EXPECT_EQ(logTexts(), std::vector<std::string>{"RemoteConfig::Fetching data..."});

    // The repeat must add nothing: the journal stays at two calls and the log at one line, even
    // though the first fetch has not ended.
    remoteValues->Initialize();
    EXPECT_EQ(sdk.journal.calls().size(), 2u);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(RemoteValuesTest, AnActivatedFalseIsAnsweredAndLoggedWithTheExactLookupLine) {
    remoteValues->Initialize();
    EXPECT_TRUE(remoteValues->IsPreGameplayMhAds());  // the registered default
    sdk.remoteConfig.active["PreGameplayMhAds"] = "false";
    // Clears the lines written so far, so the comparison below sees this one lookup.
    log.clear();
    EXPECT_FALSE(remoteValues->IsPreGameplayMhAds());
    EXPECT_EQ(logTexts(), std::vector<std::string>{
                              "RemoteConfig::Getting Remote Value for Key: PreGameplayMhAds "
                              "Value:false"});
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Info);
}

TEST_F(RemoteValuesTest, TheFetchOutcomeIsLoggedAndOnlyASuccessActivates) {
    const services::DateTime throttledUntil{
        std::chrono::sys_days{std::chrono::year{2026} / 12 / 23} + std::chrono::hours{21}};
    // How the fetch task ends is set apart from the status and reason the service reports, because
    // each chooses its own log line. The ending gives the first line, and the status with its
    // reason gives the second. A failure with reason Invalid has no second line, so that case
    // expects just one.
    enum class Ending { Completed, Faulted, Cancelled };
    const struct {
        const char* name;
        Ending ending;
        LastFetchStatus status;
        FetchFailureReason reason;
        std::vector<std::string> lines;
        bool activates;
    } cases[] = {
        {"success",
         Ending::Completed,
         LastFetchStatus::Success,
         FetchFailureReason::Invalid,
         {"RemoteConfig::Fetch completed successfully!",
          "RemoteConfig::Remote data loaded and ready (last fetch time 2026-12-23 20:59:00)."},
         true},
        {"throttled",
         Ending::Faulted,
         LastFetchStatus::Failure,
         FetchFailureReason::Throttled,
         {"RemoteConfig::Fetch encountered an error.",
          "RemoteConfig::Fetch throttled until " + services::toText(throttledUntil)},
         false},
        {"error",
         Ending::Faulted,
         LastFetchStatus::Failure,
         FetchFailureReason::Error,
         {"RemoteConfig::Fetch encountered an error.",
          "RemoteConfig::Fetch failed for unknown reason"},
         false},
        {"invalid",
         Ending::Faulted,
         LastFetchStatus::Failure,
         FetchFailureReason::Invalid,
         {"RemoteConfig::Fetch encountered an error."},
         false},
        {"cancelled",
         Ending::Cancelled,
         LastFetchStatus::Pending,
         FetchFailureReason::Invalid,
         {"RemoteConfig::Fetch canceled.", "RemoteConfig::Latest Fetch call still pending."},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The holder fetches only once, so each outcome needs its own world and holder.
        Rig rig;
        // Must be in place before the fetch ends, because the continuation reads it then. The last
        // fetch time is one minute before the throttle end, so 21:00 gives the 20:59:00 in the
        // success line.
        rig.sdk.remoteConfig.configInfo = {c.status, c.reason, throttledUntil,
                                           throttledUntil - std::chrono::minutes(1)};
        game::RemoteValues* values = nullptr;
        rig.world.loadSceneNow(
            {"splash", [&](engine::World& w) {
                 values = &w.createObject("RemoteValues").addComponent<game::RemoteValues>();
             }});
        values->Initialize();
        // Created after Initialize so that the line announcing the fetch stays out of the expected
        // ones.
        engine::LogCapture fetchLog;
        switch (c.ending) {
            case Ending::Completed:
                rig.sdk.remoteConfig.fetch.setResult({});
                break;
            case Ending::Faulted:
                rig.sdk.remoteConfig.fetch.setFault("refused");
                break;
            case Ending::Cancelled:
                rig.sdk.remoteConfig.fetch.setCancelled();
                break;
        }
        std::vector<std::string> lines;
        for (const engine::LogLine& line : fetchLog.lines()) lines.push_back(line.text);
        EXPECT_EQ(lines, c.lines);
        // Only the success case may activate; the count also catches a second activation.
        EXPECT_EQ(rig.sdk.journal.count("remoteConfig.activate"), c.activates ? 1 : 0);
        if (c.activates) {  // activation is asked for before the "ready" line
            const auto texts = rig.sdk.journal.texts();
            EXPECT_EQ(texts.back(), "remoteConfig.activate");
        }
        // Whatever the outcome, the lookup keeps answering what the service holds.
        EXPECT_TRUE(values->IsPreGameplayMhAds());
    }
}

TEST_F(RemoteValuesTest, TheFetchContinuationRunsOnTheThreadThatCompletesTheFetch) {
    // The continuation activates only when the service reports success, so the status is set
    // before the fetch is completed.
    sdk.remoteConfig.configInfo.lastFetchStatus = LastFetchStatus::Success;
    remoteValues->Initialize();
    // Joining ends the other thread before the log and journal are read here. Unlike the hub's
    // dependency answer, which waits for the next frame, this one is handled at once, so code in
    // the continuation must not count on being on the main thread.
    std::thread([this] { sdk.remoteConfig.fetch.setResult({}); }).join();
    // No frame has run: the lines come from the completing thread itself.
    EXPECT_EQ(log.count("RemoteConfig::Fetch completed successfully!"), 1);
    EXPECT_EQ(sdk.journal.count("remoteConfig.activate"), 1);
}

TEST_F(RemoteValuesTest, WithoutARemoteConfigServiceInitializeLeavesTheBuiltInDefault) {
    // Removed before Initialize, which then has nothing to register defaults with. The holder
    // stays uninitialized, so the lookup takes the built-in path, which answers true and logs
    // nothing.
    services::serviceSet(world).remoteConfig = nullptr;
    remoteValues->Initialize();
    EXPECT_FALSE(remoteValues->IsInitialized());
    EXPECT_TRUE(remoteValues->IsPreGameplayMhAds());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(RemoteValuesTest, TheHolderThatWokeLastAnswersAndTheEarlierOneStays) {
    game::RemoteValues* first = remoteValues;
    game::RemoteValues* second = nullptr;
    world.loadSceneNow({"menu", [&](engine::World& w) {
                            second =
                                &w.createObject("RemoteValues").addComponent<game::RemoteValues>();
                        }});
    // The reverse of the hub's rule, where the first one stays in charge: here the newest holder
    // takes over, and the earlier one survives both the new scene and its successor.
    EXPECT_EQ(game::RemoteValues::Instance(world), second);
    EXPECT_TRUE(first->alive());
}

}  // namespace
}  // namespace monetisation_test
