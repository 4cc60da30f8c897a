/*
 * Feeds JSON text to the scenario parser and checks both ways it can end. A bad script must give
 * no scenario and an error naming the entry and field at fault; these cases form a table that a
 * single loop runs against the captured log. A good script must fill the struct with what was
 * written and leave the rest at its defaults. The last test loads the scenario file from the
 * content folder, which holds it to the same rules.
 */
#include "services/sim/scenario.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"

namespace {

using services::sim::parseScenario;

// An entry is named by its path, such as mediation.interstitial.networks[0], with the network's
// name in brackets when it has one. That lets a person editing a scenario find the spot without a
// line number.
TEST(Scenario, EveryProblemIsNamedByEntryAndFieldAndRefusesTheScenario) {
    // The message is matched as a piece of the log line, so a row may stop early: mediation: field
    // "consentGeography" accepts whatever explanation follows it.
    struct Case {
        const char* json;
        const char* message;  // the error line (after "test.json: ")
    };
    // Some refusals are easy to miss. Field names are case-sensitive, so "fillrate" is unknown,
    // and a field valid in one section can be unknown in another, as showSeconds is for a banner.
    // A range must run upwards, so [3, 1] is refused, and reachability entries must be in time
    // order, so an entry at 2 after one at 5 is refused. A repeated field is an error too, rather
    // than one value quietly winning.
    const Case cases[] = {
        {R"({"mediation": {"interstitial": {"fillRate": 1.5}}})",
         "mediation.interstitial: field \"fillRate\": expected a number from 0 to 1, got 1.5"},
        {R"({"mediation": {"rewarded": {"latency": [3, 1]}}})",
         "mediation.rewarded: field \"latency\": expected a number or [min, max] with min <= max"},
        {R"({"mediation": {"banner": {"latency": "slow"}}})",
         "mediation.banner: field \"latency\": expected a number or [min, max]"},
        {R"({"mediation": {"interstitial": {"networks": [{"name": "AppLovin", "weight": -1}]}}})",
         "mediation.interstitial.networks[0] (AppLovin): field \"weight\": expected a number from "
         "0"},
        {R"({"mediation": {"interstitial": {"networks": [{"weight": 1}]}}})",
         "mediation.interstitial.networks[0]: missing field \"name\""},
        {R"({"mediation": {"consentGeography": "eu"}})", "mediation: field \"consentGeography\""},
        {R"({"mediation": {"rewardOrder": "never"}})", "mediation: field \"rewardOrder\""},
        {R"({"mediation": {"interstitial": {"fillrate": 0.5}}})",
         "mediation.interstitial: unknown field \"fillrate\""},
        {R"({"mediation": {"banner": {"showSeconds": 3}}})",
         "mediation.banner: unknown field \"showSeconds\""},
        {R"({"adNetwork": {"callbackThread": "gpu"}})", "adNetwork: field \"callbackThread\""},
        {R"({"adNetwork": {"appOpen": {"revenueMicros": [-5, 10]}}})",
         "adNetwork.appOpen: field \"revenueMicros\""},
        {R"({"adNetwork": {"appOpen": {"networks": []}}})",
         "adNetwork.appOpen: unknown field \"networks\""},
        {R"({"analytics": {"dependencyStatus": 9}})",
         "analytics: field \"dependencyStatus\": expected 0 to 7 or one of Available"},
        {R"({"analytics": {"dependencyStatus": "Broken"}})",
         "analytics: field \"dependencyStatus\""},
        {R"({"remoteConfig": {"fetch": ["success", "maybe"]}})",
         "remoteConfig: field \"fetch[1]\": expected \"success\", \"failure\" or \"throttled\""},
        {R"({"remoteConfig": {"fetch": []}})", "remoteConfig: field \"fetch\""},
        {R"({"remoteConfig": {"serverValues": {"PreGameplayMhAds": [true]}}})",
         "remoteConfig: field \"serverValues.PreGameplayMhAds\""},
        {R"({"remoteConfig": {"throttleSeconds": -1}})", "remoteConfig: field \"throttleSeconds\""},
        {R"({"reachability": [{"at": 5}]})", "reachability[0]: field \"network\": missing"},
        {R"({"reachability": [{"at": 5, "network": "lan"}, {"at": 2, "network": "none"}]})",
         "reachability[1]: field \"at\": must not be earlier"},
        {R"({"seed": -3})", "field \"seed\": expected a whole number"},
        {R"({"mediation": {"initSeconds": 1, "initSeconds": 2}})",
         "mediation: field \"initSeconds\" appears more than once"},
        {R"({"mediation": )", "malformed JSON: parse error at line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Each case gets its own capture, so the counts of 1 below cannot be met by lines from an
        // earlier case.
        engine::LogCapture log;
        EXPECT_FALSE(parseScenario(c.json, "test.json"));
        // Exactly one match is required, so a problem reported twice fails as well. The lambda
        // after the stream operator is called on the spot, but only if the expectation fails, and
        // then it prints the whole log.
        EXPECT_EQ(log.countContaining(std::string("test.json: ") + c.message), 1) << [&] {
            std::string all;
            for (const auto& line : log.lines()) all += line.text + "\n";
            return all;
        }();
        // Besides the line about the field, one closing line says that the scenario as a whole was
        // not loaded.
        EXPECT_EQ(log.countContaining("test.json: simulator scenario not loaded"), 1);
    }
}

TEST(Scenario, FieldsReadAsWrittenAndMissingOnesKeepTheirDefaults) {
    engine::LogCapture log;
    const auto scenario = parseScenario(R"({
        "seed": 42,
        "mediation": {"consentGeography": "gdpr", "rewardOrder": "missing",
                      "interstitial": {"fillRate": 0.25, "latency": 2,
                                       "networks": [{"name": "Google AdMob", "revenue": [0.5, 0.5]}]}},
        "adNetwork": {"callbackThread": "main"},
        "analytics": {"dependencyStatus": 5},
        "remoteConfig": {"serverValues": {"PreGameplayMhAds": false, "n": 3},
                         "fetch": ["throttled", "success"]},
        "reachability": [{"at": 4, "network": "none"}]
    })",
                                        "test.json");
    // The assertion has to come before the accesses below, which would otherwise dereference an
    // empty optional.
    ASSERT_TRUE(scenario) << log.lines().size();
    EXPECT_EQ(scenario->seed, 42u);
    EXPECT_EQ(scenario->mediation.geography, services::ConsentGeography::Gdpr);
    EXPECT_EQ(scenario->mediation.rewardOrder, services::sim::RewardOrder::Missing);
    EXPECT_DOUBLE_EQ(scenario->mediation.interstitial.fillRate, 0.25);
    // A single number stands for a range of no width: 2 is read as min 2 and max 2, where [0.5,
    // 0.5] spells out both ends.
    EXPECT_DOUBLE_EQ(scenario->mediation.interstitial.latency.min, 2.0);
    EXPECT_DOUBLE_EQ(scenario->mediation.interstitial.latency.max, 2.0);
    ASSERT_EQ(scenario->mediation.interstitial.networks.size(), 1u);
    EXPECT_EQ(scenario->mediation.interstitial.networks[0].name, "Google AdMob");
    EXPECT_DOUBLE_EQ(scenario->mediation.rewarded.fillRate, 1.0);  // untouched default
    EXPECT_EQ(scenario->adNetwork.callbackThread, services::sim::CallbackThread::Main);
    // The status was written as the number 5 and is read as the enumerator with that meaning; the
    // table above shows that names and numbers from 0 to 7 are accepted.
    EXPECT_EQ(scenario->analytics.dependencyStatus,
              services::DependencyStatus::UnavailableUpdateRequired);
    // Server values are kept as text whatever their JSON type: false becomes "false" and 3 becomes
    // "3", not "3.0".
    EXPECT_EQ(scenario->remoteConfig.serverValues.at("PreGameplayMhAds"), "false");
    EXPECT_EQ(scenario->remoteConfig.serverValues.at("n"), "3");
    // The order of the list is kept, because it decides which fetch gets which outcome.
    EXPECT_EQ(scenario->remoteConfig.fetchOutcomes,
              (std::vector{services::sim::FetchOutcome::Throttled,
                           services::sim::FetchOutcome::Success}));
    ASSERT_EQ(scenario->reachability.size(), 1u);
    EXPECT_EQ(scenario->reachability[0].reachability, engine::NetworkReachability::NotReachable);
}

TEST(Scenario, TheShippedScenarioLoadsClean) {
    engine::LogCapture log;
    const auto scenario =
        services::sim::loadScenario(std::filesystem::path(PACERUN_CONTENT_DIR) / "scenario.json");
    ASSERT_TRUE(scenario);
    // Loading is not enough: a single log line of any kind, even one that does not refuse the
    // scenario, fails the test.
    EXPECT_EQ(log.lines().size(), 0u);
    EXPECT_EQ(scenario->adNetwork.callbackThread, services::sim::CallbackThread::Worker);
    EXPECT_FALSE(scenario->mediation.interstitial.networks.empty());
}

}  // namespace
