// The executable with its SDK simulators: the scenario and settings it starts from or refuses,
// the device conditions of the command line, and the record it leaves in the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "content/ad_settings.h"
#include "tests/app/run_pacerun.h"
#include "tests/support/temp_dir.h"

namespace {

using pacerun_test::describe;
using pacerun_test::parseSummary;
using pacerun_test::runPacerun;
using pacerun_test::RunResult;
using pacerun_test::TempDir;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as empty
// text, with no error of its own.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A run of 120 frames, 2 s of game time at 1/60 s a frame, with the caller's options after the
// common ones. Its data always goes to "data" inside the scratch folder, which is where the tests
// look for the record or check that nothing was created.
RunResult headless(const TempDir& scratch, std::vector<std::string> extra) {
    std::vector<std::string> args{"--headless", "--frames", "120", "--data-dir",
                                  (scratch / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return runPacerun(args, scratch.path());
}

TEST(ServicesRun, ABadScenarioOrSettingsFileIsNamedByEntryAndFieldAndTheGameDoesNotStart) {
    struct Case {
        const char* option;
        const char* text;     // null: the file does not exist
        const char* message;  // expected on standard error, after the file's name
        const char* hidden;   // never on standard error
    };
    // Each message starts with a colon because it is joined straight onto the file's path, so the
    // two must stand next to each other in the output. For example, a fillRate of 2 lies outside 0
    // to 1, and the error names the section, the field, the range and the value it got. The key
    // case differs: its error tells the expected length but must not repeat the value.
    const Case cases[] = {
        {"--scenario", R"({"mediation": {"interstitial": {"fillRate": 2}}})",
         ": mediation.interstitial: field \"fillRate\": expected a number from 0 to 1, got 2",
         nullptr},
        {"--scenario", R"({"remoteConfig": {"fetch": "sometimes"}})",
         ": remoteConfig: field \"fetch\"", nullptr},
        {"--scenario", nullptr, ": file not found", nullptr},
        {"--settings", R"({"mediation": {"sdkKey": "tooShortButSecret"}})",
         ": mediation: field \"sdkKey\": expected 86 letters", "tooShortButSecret"},
    };
    for (const Case& c : cases) {
        for (const bool quiet : {false, true}) {
            SCOPED_TRACE(std::string(c.option) + (quiet ? " quiet" : ""));
            TempDir scratch;
            const std::filesystem::path file = scratch / "given.json";
            // A null text leaves the file uncreated, so the option points at nothing.
            if (c.text) std::ofstream(file) << c.text;
            std::vector<std::string> extra{c.option, file.string()};
            if (quiet) extra.push_back("--quiet");
            const RunResult run = headless(scratch, extra);
            // The exact code is checked, so a crash or another kind of failure does not pass for a
            // refusal.
            EXPECT_EQ(run.exitCode, 2) << describe(run);
            EXPECT_NE(run.err.find(file.string() + c.message), std::string::npos) << describe(run);
            EXPECT_NE(run.err.find(std::string(c.option) + " " + file.string() + " was refused"),
                      std::string::npos)
                << describe(run);
            // Only the key case has text to hide; searching for a null pointer would be undefined.
            if (c.hidden) {
                EXPECT_EQ(run.err.find(c.hidden), std::string::npos) << describe(run);
            }
            EXPECT_FALSE(parseSummary(run.out)) << describe(run);
            EXPECT_FALSE(std::filesystem::exists(scratch / "data")) << "the run touched its data";
        }
    }
}

TEST(ServicesRun, TheCommandLineSetsTheDeviceConditions) {
    // Options on the left, the text expected in the log on the right. --offline must show up as
    // "internet none". The last case gives no memory size, so it looks only for the network part
    // of the line.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--device-memory", "2047", "--offline"}, "Device: 2047 MB, internet none"},
        {{"--device-memory", "2048", "--network", "carrier"}, "Device: 2048 MB, internet carrier"},
        {{"--network", "lan"}, "internet lan"},
    };
    for (const auto& [args, line] : cases) {
        SCOPED_TRACE(line);
        TempDir scratch;
        const RunResult run = headless(scratch, args);
        EXPECT_EQ(run.exitCode, 0) << describe(run);
        EXPECT_NE(run.err.find(line), std::string::npos) << describe(run);
    }
}

// The simulators run with the world: the scenario's reachability change lands in the record at
// its game time, and nothing in the data folder shows a key or an ad-unit identifier.
TEST(ServicesRun, AHeadlessRunLeavesAReadableRecordWithoutAnyKey) {
    TempDir scratch;
    const std::filesystem::path scenario = scratch / "scenario.json";
    // The change is due at 1 s, well inside the 2 s that the run lasts.
    std::ofstream(scenario) << R"({"reachability": [{"at": 1, "network": "none"}]})";
    const RunResult run = headless(scratch, {"--scenario", scenario.string(), "--seed", "5"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    const std::string record = readAll(scratch / "data" / "services.jsonl");
    EXPECT_NE(record.find(R"("service":"simulators","type":"event","name":"start")"),
              std::string::npos)
        << record;
    // The two literals join into one string, so this matches neighbouring fields in a fixed order
    // without spaces. Reordering the record's fields or writing the time other than as 1.0 would
    // fail it.
    EXPECT_NE(record.find(R"("t":1.0,"thread":"main","service":"device","type":"event",)"
                          R"("name":"reachability","reachability":"none")"),
              std::string::npos)
        << record;
    const auto settings =
        content::loadAdSettings(std::filesystem::path(PACERUN_CONTENT_DIR) / "settings.json");
    ASSERT_TRUE(settings);
    for (const auto& entry : std::filesystem::directory_iterator(scratch / "data")) {
        if (entry.path().extension() == ".db") continue;  // the game's store: binary
        const std::string text = readAll(entry.path());
        for (const std::string& secret : settings->secrets())
            EXPECT_EQ(text.find(secret), std::string::npos) << entry.path();
    }
    // Standard error is not among the folder's files, so it is searched separately.
    for (const std::string& secret : settings->secrets())
        EXPECT_EQ(run.err.find(secret), std::string::npos);
}

// Paid impressions of the mediation SDK in the record: the lines of the event, and their revenue.
struct Paid {
    int count = 0;
    // Summed over the counted lines; a line without a revenue field adds to the count alone.
    double revenue = 0;
};
// Scans the record as text, one entry a line, without parsing the JSON. The event name is searched
// with its quotes, so a longer name that merely contains it does not count.
Paid paidIn(const std::string& record, const std::string& event) {
    Paid paid;
    std::istringstream lines(record);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"service\":\"mediation\"") == std::string::npos ||
            line.find("\"name\":\"" + event + "\"") == std::string::npos)
            continue;
        ++paid.count;
        const auto at = line.find("\"revenue\":");
        // 10 is the length of "revenue": with its quotes and colon, so the number starts right
        // there. std::stod stops at the first character that cannot belong to it, such as the
        // comma or brace that follows.
        if (at != std::string::npos) paid.revenue += std::stod(line.substr(at + 10));
    }
    return paid;
}

TEST(ServicesRun, AnAutoplayRunShowsTheBannerAndItsSummaryAgreesWithTheRecord) {
    TempDir scratch;
    // Calls runPacerun directly because headless() would fix the length at 120 frames, and this
    // run needs 120 seconds.
    const RunResult run = runPacerun({"--headless", "--autoplay", "--seconds", "120", "--quiet",
                                      "--data-dir", (scratch / "data").string()},
                                     scratch.path());
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    const auto summary = parseSummary(run.out);
    ASSERT_TRUE(summary) << describe(run);
    const std::string record = readAll(scratch / "data" / "services.jsonl");
    // One tally for each ad format, all from the same record, to hold against the matching
    // counters of the summary.
    const Paid banners = paidIn(record, "banner.revenuePaid");
    const Paid interstitials = paidIn(record, "interstitial.revenuePaid");
    const Paid rewarded = paidIn(record, "rewarded.revenuePaid");
    // Without at least one banner, the comparison below could pass with zero on both sides.
    EXPECT_GE(banners.count, 1) << summary->line;  // the first banner shows once loaded
    EXPECT_EQ(summary->count("banner impressions"), banners.count) << summary->line;
    EXPECT_EQ(summary->count("interstitials"), interstitials.count) << summary->line;
    EXPECT_EQ(summary->count("rewarded"), rewarded.count) << summary->line;
    // The summary has one figure for all three formats, so their revenues are added first. Both
    // sides were read back from decimal text, hence a tolerance instead of equality.
    EXPECT_NEAR(summary->revenueUsd, banners.revenue + interstitials.revenue + rewarded.revenue,
                1e-4)
        << summary->line;
}

}  // namespace
