// The ad start-up chain in a headless run of the executable, read from the simulators' records:
// its order and delays, the low-memory edge and a run that is offline when the chain is ready.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/run_pacerun.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace pacerun_test;

struct Record {
    double t = 0;
    std::string service, type, name;
};

std::vector<Record> ReadRecords(const std::filesystem::path& file) {
    std::vector<Record> records;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json entry = nlohmann::json::parse(line);
        records.push_back({entry.at("t").get<double>(), entry.at("service").get<std::string>(),
                           entry.at("type").get<std::string>(),
                           entry.at("name").get<std::string>()});
    }
    return records;
}

// The time of the first call or event `service`.`name`; nullopt when there is none.
std::optional<double> FirstTime(const std::vector<Record>& records, const std::string& service,
                                const std::string& name) {
    for (const Record& r : records)
        if (r.service == service && r.name == name) return r.t;
    return std::nullopt;
}

int Count(const std::vector<Record>& records, const std::string& service, const std::string& name) {
    int n = 0;
    for (const Record& r : records) n += r.service == service && r.name == name;
    return n;
}

std::vector<Record> RunHeadless(const TempDir& scratch, std::vector<std::string> extra) {
    const std::filesystem::path data = scratch / "data";
    std::vector<std::string> args{"--headless", "--quiet", "--seconds", "20"};
    args.insert(args.end(), {"--data-dir", data.string()});
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult run = runPacerun(args, scratch.path());
    EXPECT_EQ(run.exitCode, 0) << describe(run);
    return ReadRecords(data / "services.jsonl");
}

TEST(AdStartupRun, TheChainRunsInOrderWithItsDelaysAndLoadsTheFourFormats) {
    TempDir scratch;
    const std::vector<Record> records =
        RunHeadless(scratch, {"--device-memory", "4096", "--network", "lan"});
    const auto initialized = FirstTime(records, "mediation", "sdkInitialized");
    const auto attribution = FirstTime(records, "attribution", "initialize");
    const auto dependencies = FirstTime(records, "analytics", "checkAndFixDependencies");
    // The hub's dependency handler turns collection on: when the answer reached the main thread.
    const auto answered = FirstTime(records, "analytics", "setAnalyticsCollectionEnabled");
    const auto fetch = FirstTime(records, "remoteConfig", "fetch");
    const auto interstitial = FirstTime(records, "mediation", "interstitial.load");
    const auto rewarded = FirstTime(records, "mediation", "rewarded.load");
    ASSERT_TRUE(initialized && attribution && dependencies && answered && fetch && interstitial &&
                rewarded);
    EXPECT_EQ(Count(records, "mediation", "initializeSdk"), 1);
    // Records carry the simulators' clock, which may lag the game's by a frame: the delays hold
    // to a few frames.
    constexpr double kFrames = 0.06;
    EXPECT_NEAR(*attribution - *initialized, 2.0, kFrames);
    EXPECT_EQ(*dependencies, *attribution);
    EXPECT_GT(*fetch, *dependencies);  // remote configuration starts once dependencies answer
    EXPECT_NEAR(*interstitial - *answered, 2.0, kFrames);
    EXPECT_NEAR(*rewarded - *interstitial, 9.0, kFrames);
    EXPECT_EQ(Count(records, "mediation", "banner.create"), 2);
}

TEST(AdStartupRun, BelowTwoGigabytesNoSdkOfTheHubIsStarted) {
    const struct {
        const char* memory;
        bool started;
    } cases[] = {{"2047", false}, {"2048", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memory);
        TempDir scratch;
        const std::vector<Record> records = RunHeadless(scratch, {"--device-memory", c.memory});
        for (const char* service : {"mediation", "attribution", "analytics", "remoteConfig"}) {
            int calls = 0;
            for (const Record& r : records) calls += r.service == service && r.type == "call";
            EXPECT_EQ(calls > 0, c.started) << service;
        }
    }
}

TEST(AdStartupRun, OfflineWhenTheChainIsReadyLoadsNoFormat) {
    TempDir scratch;
    const std::vector<Record> records =
        RunHeadless(scratch, {"--device-memory", "4096", "--offline"});
    EXPECT_EQ(Count(records, "analytics", "checkAndFixDependencies"), 1);
    EXPECT_EQ(Count(records, "mediation", "interstitial.load"), 0);
    EXPECT_EQ(Count(records, "mediation", "banner.create"), 0);
    EXPECT_EQ(Count(records, "mediation", "rewarded.load"), 0);
}

}  // namespace
