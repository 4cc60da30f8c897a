/*
 * Checks the service record from two sides. One test plays a whole simulated ad session and reads
 * back the JSON lines it left on disk; the others build a Records directly with a fixed clock and
 * query it through lines() and recent(). The session test lets its SimWorld go out of scope before
 * it opens the file, then reduces each line to a "service name" string and searches that list for
 * the expected traffic.
 */
#include "services/sim/records.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "content/ad_settings.h"
#include "engine/data/json_parse.h"
#include "tests/services/sim_world.h"
#include "tests/support/temp_dir.h"

namespace {

using pacerun_test::SimWorld;
using pacerun_test::TempDir;

// A closing newline adds no empty entry, and a file that cannot be opened gives an empty list,
// which the caller's check on the number of lines then turns into a failure.
std::vector<std::string> fileLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every SDK is handed the shipped settings' keys and unit ids, the way the game will, and the
// simulators run long enough to answer; the record file then holds readable lines without any.
TEST(Records, EveryCallAndEventIsALineAPersonCanReadWithNoKeyOrUnitIdInIt) {
    const auto settings =
        content::loadAdSettings(std::filesystem::path(PACERUN_CONTENT_DIR) / "settings.json");
    ASSERT_TRUE(settings);
    TempDir data;
    {
        // A fill rate and click rate of 1 take chance out of the session, so the loaded and
        // clicked lines looked for below have to appear. The short fixed latencies keep the whole
        // exchange within a few seconds of game time.
        SimWorld sim(R"({"mediation": {"initSeconds": 0.2, "interstitial": {"fillRate": 1,
                         "latency": 0.2, "showSeconds": 1, "clickRate": 1}},
                         "adNetwork": {"callbackThread": "main", "initSeconds": 0.1}})",
                     7, data.path());
        services::AdMediation& mediation = sim->mediation();
        mediation.setSdkKey(settings->mediationSdkKey);
        mediation.setTestDeviceAdvertisingIdentifiers({"3f2504e0-4f89-11d3-9a0c-0305e82c3301"});
        mediation.initializeSdk();
        // Waiting with an assertion stops the test at the step whose answer never came, before
        // later calls fail for a less obvious reason.
        ASSERT_TRUE(sim.runUntil([&] { return mediation.isInitialized(); }));
        mediation.loadInterstitial(settings->interstitialUnitId);
        ASSERT_TRUE(sim.runUntil(
            [&] { return mediation.isInterstitialReady(settings->interstitialUnitId); }));
        mediation.showInterstitial(settings->interstitialUnitId);
        mediation.createBanner(settings->bannerUnitId, services::BannerPosition::TopCenter);
        sim->attribution().preInitialize(settings->attributionAppKey);
        sim->attribution().initialize(settings->attributionAppKey, {});
        sim->attribution().trackAdClick(
            {"AppLovin", 3, settings->interstitialUnitId, "Max", {}, "123"});
        sim->adNetwork().loadAppOpenAd(settings->appOpenUnitId, {}, {});
        // The raw unit id travels here as an ordinary event parameter, so the record has to clean
        // free-form values too and not just the arguments of ad calls.
        sim->analytics().logEvent("ad_impression",
                                  {{"ad_unit_name", settings->interstitialUnitId}, {"value", 0.5}});
        // Three seconds outlast the interstitial's one second on screen, so its hidden event is
        // recorded before the world is torn down.
        sim.run(3);
    }
    // The simulators were shut down at the end of the block above, so the file is not read while
    // they still write to it.
    const std::vector<std::string> lines = fileLines(data / "services.jsonl");
    ASSERT_GT(lines.size(), 15u);
    std::vector<std::string> names;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        // The search covers the raw text of the line, so a value buried in a nested field or
        // inside a longer message is caught as well. An empty entry in secrets() would match at
        // position 0 and fail every line.
        for (const std::string& secret : settings->secrets())
            EXPECT_EQ(line.find(secret), std::string::npos) << "a setting's value was recorded";
        // Looking for the first two groups of the advertising identifier also catches a shortened
        // copy of it.
        EXPECT_EQ(line.find("3f2504e0-4f89"), std::string::npos);
        const auto parsed = engine::data::parseJson(line);
        ASSERT_TRUE(parsed.document);
        const auto& record = *parsed.document;
        for (const char* field : {"seq", "t", "thread", "service", "type", "name"})
            EXPECT_TRUE(record.contains(field)) << field;
        names.push_back(record["service"].get<std::string>() + " " +
                        record["name"].get<std::string>());
    }
    // A reader can follow the traffic: the calls and what answered them, in order.
    for (const char* expected :
         {"mediation setSdkKey", "mediation sdkInitialized", "mediation interstitial.load",
          "mediation interstitial.loaded", "mediation interstitial.displayed",
          "mediation interstitial.clicked", "mediation interstitial.hidden",
          "attribution initialize", "attribution trackAdClick", "adNetwork appOpen.load",
          "analytics logEvent"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    // A unit id is replaced by a fingerprint that still tells units apart.
    const std::string unit = services::sim::Records::unitRef(settings->interstitialUnitId);
    // names received one entry per line, so a position in it is also the position of the raw line:
    // a match at names[7] belongs to lines[7].
    const auto load = std::find(names.begin(), names.end(), "mediation interstitial.load");
    ASSERT_NE(load, names.end());
    EXPECT_NE(
        lines[static_cast<std::size_t>(load - names.begin())].find("\"adUnit\":\"" + unit + "\""),
        std::string::npos);
}

TEST(Records, ASecretIsCutOutOfAnyTextAndUnitFingerprintsAreStable) {
    // The clock is pinned to 1.25, which a double holds exactly, so the "t" field can be compared
    // with a known time.
    services::sim::Records records({}, [] { return 1.25; });
    records.addSecret("abcdef0123456789");
    records.addSecret("short");  // too short to be a key: never cut out of ordinary words
    records.call("attribution", "note",
                 {{"message", "key abcdef0123456789 given"},
                  {"nested", {{"list", {"abcdef0123456789"}}}},
                  {"word", "shortly"}});
    const auto lines = records.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["message"], "key [redacted] given");
    // Redaction reaches into objects and arrays; a text that is nothing but the secret becomes
    // just the marker.
    EXPECT_EQ(lines[0]["nested"]["list"][0], "[redacted]");
    // The word contains "short", which was added above, so cutting out short secrets would have
    // left "[redacted]ly".
    EXPECT_EQ(lines[0]["word"], "shortly");
    EXPECT_DOUBLE_EQ(lines[0]["t"].get<double>(), 1.25);
    EXPECT_EQ(services::sim::Records::unitRef("abc"), services::sim::Records::unitRef("abc"));
    EXPECT_NE(services::sim::Records::unitRef("abc"), services::sim::Records::unitRef("abd"));
    EXPECT_EQ(services::sim::Records::unitRef(""), "");
}

// The last lines are kept for the developer overlay whether the record goes to a file or not.
TEST(Records, TheRecentLinesAreTheLastOnesOldestFirstWithOrWithoutAFile) {
    TempDir data;
    for (const bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "file" : "memory");
        services::sim::Records records(toFile ? data / "services.jsonl" : std::filesystem::path{},
                                       [] { return 1.5; });
        EXPECT_TRUE(records.recent(5).empty());
        for (int i = 0; i < 40; ++i) records.call("mediation", "call" + std::to_string(i));
        const auto recent = records.recent(5);
        ASSERT_EQ(recent.size(), 5u);
        // The 40 calls are numbered 0 to 39, so the last five run from call35 at index 0 to call39
        // at index 4.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(recent[i].at("name"), "call" + std::to_string(35 + i));
        // Asking for more than is held returns what is kept. This needs kRecentKept to be at most
        // 40, the number of calls made above; a larger limit needs a longer loop.
        EXPECT_EQ(records.recent(100).size(), services::sim::Records::kRecentKept);
    }
}

}  // namespace
