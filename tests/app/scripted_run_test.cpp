// Runs scripted from the command line: device input played from a file with --input-script, and
// the wall clock set with --now.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/run_pacerun.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace pacerun_test;

// Returns the path as text, ready to go on the command line. The stream is a temporary that closes
// at the end of its statement, so the whole text is on disk before the caller starts the game. A
// second call with the same name replaces the file.
std::string writeFile(const TempDir& scratch, const std::string& name, const std::string& text) {
    const std::filesystem::path path = scratch / name;
    std::ofstream(path) << text;
    return path.string();
}

TEST(ScriptedRun, AnInputScriptWalksTheCharacterWithoutAutoplay) {
    // Two ways to the same walk: a stick axis set to 1 at frame 0, and a finger that lands at
    // (150, 150) and is 110 higher in y two frames later. Neither script lets go again, so the
    // input holds until the run ends. The first wraps its entries in an "events" object and the
    // second is a bare array, so both layouts are covered.
    const std::vector<std::pair<const char*, const char*>> scripts = {
        {"stick held forward", R"({"events": [{"frame": 0, "type": "axis", "axis": "LeftY", "value": 1}]})"},
        {"finger on the joystick",
         R"([{"frame": 0, "type": "touchDown", "finger": 0, "x": 150, "y": 150},
             {"frame": 2, "type": "touchMove", "finger": 0, "x": 150, "y": 260}])"},
    };
    for (const auto& [name, script] : scripts) {
        SCOPED_TRACE(name);
        // A folder for each script, so the second run cannot start from data the first one saved.
        TempDir scratch;
        const RunResult run =
            runPacerun({"--headless", "--seconds", "5", "--quiet", "--data-dir",
                        (scratch / "data").string(), "--input-script",
                        writeFile(scratch, "walk.json", script)},
                       scratch.path());
        ASSERT_EQ(run.exitCode, 0) << describe(run);
        const auto summary = parseSummary(run.out);
        // The summary is dereferenced below, so its absence has to end the test here.
        ASSERT_TRUE(summary) << describe(run);
        // 5 m/s for 5 s, less the start; left alone the character stands (walks 0 m).
        EXPECT_GT(summary->distanceWalked, 15.0) << summary->line;
        EXPECT_GT(summary->points, 0) << summary->line;
    }
}

TEST(ScriptedRun, ABadInputScriptIsRefusedNamingTheEntryAndTheField) {
    struct Case {
        const char* name;
        const char* script;  // nullptr: the file does not exist
        std::vector<std::string> named;
    };
    // Each case lists fragments that must all appear in the error. Entries count from zero: the
    // first script has a valid entry 0 and a value of 4 in the next, so the error must say
    // events[1]. Text that does not parse has no entry to point at, so there only the file name is
    // expected.
    const std::vector<Case> cases = {
        {"value out of range",
         R"({"events": [{"frame": 0, "type": "axis", "axis": "LeftY", "value": 1},
                        {"time": 1, "type": "axis", "axis": "LeftY", "value": 4}]})",
         {"events[1]", "value"}},
        {"missing key", R"({"events": [{"time": 0, "type": "keyDown"}]})", {"events[0]", "key"}},
        {"unknown type", R"({"events": [{"time": 0, "type": "wave"}]})", {"events[0]", "type"}},
        {"not JSON", R"({"events": [)", {"walk.json"}},
        {"no such file", nullptr, {"walk.json", "not found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir scratch;
        // With a null script the path is only put together and nothing is created, which gives the
        // missing file its case.
        const std::string path = c.script ? writeFile(scratch, "walk.json", c.script)
                                          : (scratch / "walk.json").string();
        // --quiet must not swallow the refusal. Both passes share one folder, which works because
        // a refused run may not create the data folder.
        for (const bool quiet : {false, true}) {
            std::vector<std::string> args{"--headless", "--frames", "10", "--data-dir",
                                          (scratch / "data").string(), "--input-script", path};
            if (quiet) args.push_back("--quiet");
            const RunResult run = runPacerun(args, scratch.path());
            EXPECT_NE(run.exitCode, 0) << describe(run);
            EXPECT_NE(run.err.find("--input-script"), std::string::npos) << describe(run);
            for (const std::string& part : c.named)
                EXPECT_NE(run.err.find(part), std::string::npos)
                    << "should name " << part << "\n" << describe(run);
            // A summary on standard output would mean the game had played despite the bad script.
            EXPECT_EQ(run.out.find("Summary:"), std::string::npos) << describe(run);
            EXPECT_FALSE(std::filesystem::exists(scratch / "data")) << "the run went ahead";
        }
    }
}

TEST(ScriptedRun, NowSetsTheWallClockWhichThenAdvancesWithTheFramesPastMidnight) {
    TempDir scratch;
    // 3600 frames of 1/60 s: one minute on from 23:59:30.
    const RunResult run = runPacerun({"--headless", "--seconds", "60", "--data-dir",
                                      (scratch / "data").string(), "--now",
                                      "2026-05-01T23:59:30Z"},
                                     scratch.path());
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_NE(run.err.find("Wall clock starts at 2026-05-01T23:59:30Z"), std::string::npos)
        << describe(run);
    // 23:59:30 plus 60 s is 00:00:30, so the date must roll from the 1st to the 2nd along with the
    // time.
    EXPECT_NE(run.err.find("Wall clock at the end of the run: 2026-05-02T00:00:30Z"),
              std::string::npos)
        << describe(run);

    // The same instant written with an offset.
    TempDir other;
    // 01:59:30 at +02:00 is two hours less in UTC, 23:59:30 on the day before, so the starting
    // line must read exactly as in the first run. One frame is enough, as only that line is
    // checked.
    const RunResult offset = runPacerun({"--headless", "--frames", "1", "--data-dir",
                                         (other / "data").string(), "--now",
                                         "2026-05-02T01:59:30+02:00"},
                                        other.path());
    ASSERT_EQ(offset.exitCode, 0) << describe(offset);
    EXPECT_NE(offset.err.find("Wall clock starts at 2026-05-01T23:59:30Z"), std::string::npos)
        << describe(offset);
}

}  // namespace
