// The executable end to end: saved progress across runs, a minute of autoplay, the command line
// and replays from a seed. Every run gets a fresh data folder under the temporary directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_options.h"
#include "app/session.h"
#include "tests/app/run_pacerun.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace pacerun_test;  // the run helpers of run_pacerun.h and TempDir

// The first run stores level 4 through --set-level. The second gets the same data folder but no
// level option, so a start at level 4 can only come from what was stored. Both runs therefore have
// to share one TempDir.
TEST(PacerunApp, ProgressSetInOneRunIsWhereTheNextRunStarts) {
    TempDir scratch;
    const std::string data = (scratch / "data").string();

    const RunResult first = runPacerun(
        {"--headless", "--frames", "120", "--data-dir", data, "--set-level", "4"}, scratch.path());
    ASSERT_EQ(first.exitCode, 0) << describe(first);
    auto firstSummary = parseSummary(first.out);
    ASSERT_TRUE(firstSummary) << describe(first);
    EXPECT_EQ(firstSummary->level, 4);
    EXPECT_TRUE(std::filesystem::exists(scratch / "data/store.db"));

    const RunResult second =
        runPacerun({"--headless", "--frames", "120", "--data-dir", data}, scratch.path());
    ASSERT_EQ(second.exitCode, 0) << describe(second);
    // The summary gives the level a run ended on, so the starting level is read from the log on
    // standard error, where the first "Starting Level" line names it.
    const std::vector<int> levels = startedLevels(second.err);
    // This has to stay an ASSERT: calling front() on an empty vector is undefined behaviour.
    ASSERT_FALSE(levels.empty()) << describe(second);
    EXPECT_EQ(levels.front(), 4) << describe(second);
    auto secondSummary = parseSummary(second.out);
    ASSERT_TRUE(secondSummary) << describe(second);
    EXPECT_EQ(secondSummary->level, 4);
    EXPECT_EQ(secondSummary->points, 0);  // nobody steers, so nothing is earned
}

TEST(PacerunApp, AMinuteOfAutoplayMeetsHurdlesAndStillClimbsLevels) {
    TempDir scratch;
    const RunResult run = runPacerun(
        {"--headless", "--autoplay", "--seconds", "60", "--data-dir", (scratch / "data").string()},
        scratch.path());
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    auto summary = parseSummary(run.out);
    ASSERT_TRUE(summary) << describe(run);
    EXPECT_GT(summary->level, 3) << summary->line;
    // Knocked out on the route, stood up again each time (the last may still be under way).
    EXPECT_GE(summary->knockouts, 1) << summary->line;
    // With 3 knockouts, 2 respawns are enough. With a single knockout this check alone would
    // accept 0 respawns, which is why the next one asks for at least 1.
    EXPECT_GE(summary->respawns, summary->knockouts - 1) << summary->line;
    EXPECT_GE(summary->respawns, 1) << summary->line;
    // The slowest level walks 5 m/s. Far less than 2 m/s on average, or no jump at all, means the
    // character spent the minute stuck or falling instead of running the course.
    EXPECT_GT(summary->distanceWalked, 120.0) << summary->line;
    EXPECT_GE(summary->jumps, 1) << summary->line;
    EXPECT_GT(summary->walkingSpeed, 0.0) << summary->line;
    // The route crosses a run machine, a keyboard key and the soft patches.
    EXPECT_GT(summary->count("run-machine payments"), 0) << summary->line;
    EXPECT_GT(summary->count("key presses"), 0) << summary->line;
    EXPECT_GT(summary->count("dents"), 0) << summary->line;
    EXPECT_GT(summary->count("wanderer arrivals"), 0) << summary->line;

    // The levels were entered one after the other, starting from the first.
    const std::vector<int> levels = startedLevels(run.err);
    // Stopping here on a short log also keeps the back() call below valid.
    ASSERT_GE(levels.size(), 3u) << run.err;
    // Entry 0 must be level 1, entry 1 level 2, and so on. A log of 1, 2, 2 fails at index 2,
    // where 3 is expected, so a repeated level is caught as well as a skipped one.
    for (std::size_t i = 0; i < levels.size(); ++i)
        EXPECT_EQ(levels[i], static_cast<int>(i) + 1) << run.err;
    // Ties the log to the summary. As the entries count up from 1, a final level of 5 means
    // exactly five start lines.
    EXPECT_EQ(levels.back(), summary->level);
    // Printed on a pass too, so the figures of a good run can be read from the test output.
    std::cout << "[ figures  ] " << summary->line << "\n";
}

// SDL and the libraries it pulls in are most of a headless start-up's loading: such a run never
// maps them (the loader names every file it maps when LD_DEBUG=files). A window would.
TEST(PacerunApp, AHeadlessRunNeverLoadsSdl) {
    TempDir scratch;
    ::setenv("LD_DEBUG", "files", 1);
    // The child inherits this process's environment, so LD_DEBUG has to be set before the spawn.
    // It is cleared straight afterwards, or the children of later tests would fill their standard
    // error with loader output as well.
    const RunResult run = runPacerun(
        {"--headless", "--frames", "2", "--data-dir", (scratch / "data").string()}, scratch.path());
    ::unsetenv("LD_DEBUG");
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    // Shows that the trace really was written. Without it, the search for libSDL2 below would find
    // nothing and pass without proving anything.
    ASSERT_NE(run.err.find("file=libstdc++"), std::string::npos) << "no loader trace";
    EXPECT_EQ(run.err.find("libSDL2"), std::string::npos) << run.err;
}

TEST(PacerunApp, HelpListsEveryFlag) {
    TempDir scratch;
    const RunResult run = runPacerun({"--help"}, scratch.path());
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    // The names are written out by hand, so a new option is checked here only once it has been
    // added to the list.
    for (const char* flag :
         {"--headless", "--autoplay", "--frames", "--seconds", "--dt", "--data-dir",
          "--content-dir", "--seed", "--set-level", "--quiet", "--now", "--input-script",
          "--scenario", "--settings", "--device-memory", "--offline", "--network", "--help"})
        EXPECT_NE(run.out.find(flag), std::string::npos) << flag << " missing from\n" << run.out;
    EXPECT_NE(run.out.find("Exit status: 0"), std::string::npos) << run.out;
}

// Each refused command line: status 2, one sentence that names the option, the value and what
// the option accepts, and nothing touched.
TEST(PacerunApp, BadCommandLinesAreRefusedInASentenceBeforeTouchingTheDataFolder) {
    // The shared beginnings of the messages. Each ends in "not " and a case appends the quoted
    // value, so frames + "'-3'" reads "--frames expects a whole number from 1 to 100000000, not
    // '-3'". A changed limit in the program has to be changed here too.
    const std::string frames = "--frames expects a whole number from 1 to 100000000, not ";
    const std::string seconds = "--seconds expects a number above 0 and up to 1000000 seconds, not ";
    const std::string dt =
        "--dt expects a number from 0.001 to 0.333333 seconds (the longest frame the engine "
        "steps is 1/3 s), not ";
    // The upper limit is 2^64 - 1. The case one above it, 18446744073709551616, makes sure that
    // the value is refused and does not wrap round to 0.
    const std::string seed = "--seed expects a whole number from 0 to 18446744073709551615, not ";
    const std::string level = "--set-level expects a whole number from 1 to 1000000, not ";
    const std::string now = "--now expects a date and time, not ";
    const std::string memory = "--device-memory expects a whole number from 1 to 1048576, not ";
    // Each pair holds the words added to a valid command line and the message they must produce.
    // The values sit just outside a limit (0, 100000001), carry text a lenient parser would skip
    // ("12 frames"), or do not fit the number type ("1e400" is beyond a double). "nan" has its own
    // rows because it compares false with both limits, so a check that only asks "too small?" or
    // "too large?" would let it through.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--frames", "-3"}, frames + "'-3'"},
        {{"--frames", "0"}, frames + "'0'"},
        {{"--frames", "abc"}, frames + "'abc'"},
        {{"--frames", "100000001"}, frames + "'100000001'"},
        {{"--frames", "0x10"}, frames + "'0x10'"},
        {{"--frames", "12 frames"}, frames + "'12 frames'"},
        {{"--frames", "99999999999999999999999"}, frames + "'99999999999999999999999'"},
        {{"--frames"}, "--frames needs a value"},
        {{"--seconds", "-1"}, seconds + "'-1'"},
        {{"--seconds", "0"}, seconds + "'0'"},
        {{"--seconds", "1000001"}, seconds + "'1000001'"},
        {{"--seconds", "nan"}, seconds + "'nan'"},
        {{"--seconds", "inf"}, seconds + "'inf'"},
        {{"--seconds", "1e400"}, seconds + "'1e400'"},
        {{"--dt", "0"}, dt + "'0'"},
        {{"--dt", "0.0001"}, dt + "'0.0001'"},
        {{"--dt", "0.34"}, dt + "'0.34'"},
        {{"--dt", "0.5"}, dt + "'0.5'"},
        {{"--dt", "5"}, dt + "'5'"},
        {{"--dt", "nan"}, dt + "'nan'"},
        {{"--seed", "abc"}, seed + "'abc'"},
        {{"--seed", "-1"}, seed + "'-1'"},
        {{"--seed", "18446744073709551616"}, seed + "'18446744073709551616'"},
        {{"--set-level", "0"}, level + "'0'"},
        {{"--set-level", "x"}, level + "'x'"},
        {{"--width", "8"}, "--width expects a whole number from 16 to 16384, not '8'"},
        {{"--scene", "4"}, "--scene expects a whole number from 0 to 3, not '4'"},
        {{"--no-such-flag"}, "The following argument was not expected: --no-such-flag"},
        {{"--now", "tomorrow"}, now + "'tomorrow'"},
        {{"--now", "2026-02-30T09:30:00Z"}, now + "'2026-02-30T09:30:00Z': there is no such date"},
        {{"--now", "2026-05-01T09:30:00"}, now + "'2026-05-01T09:30:00'"},
        {{"--now"}, "--now needs a value"},
        {{"--input-script", ""}, "--input-script needs a file name"},
        {{"--input-script"}, "--input-script needs a value"},
        {{"--scenario", ""}, "--scenario needs a file name"},
        {{"--scenario"}, "--scenario needs a value"},
        {{"--settings", ""}, "--settings needs a file name"},
        {{"--device-memory", "0"}, memory + "'0'"},
        {{"--device-memory", "lots"}, memory + "'lots'"},
        {{"--network", "wifi"}, "--network expects carrier or lan, not 'wifi'"},
        {{"--offline", "--network", "lan"}, "--offline excludes --network"},
        {{"--pause-at", "soon"}, "--pause-at expects SECONDS or SECONDS:DURATION"},
        {{"--headless=abc"}, "--headless is a flag and takes no value"},
    };
    // A new scratch folder for each case keeps the final check honest: a data folder left by one
    // case cannot be blamed on the next.
    for (const auto& [bad, message] : cases) {
        TempDir scratch;
        // The data folder is named before the bad words, so its absence at the end shows that the
        // program held back, not that it had no folder to create.
        std::vector<std::string> args{"--headless", "--data-dir", (scratch / "data").string()};
        args.insert(args.end(), bad.begin(), bad.end());
        const RunResult run = runPacerun(args, scratch.path());
        // A label for failure messages made of at most two words: {"--frames", "-3"} gives
        // "--frames -3", a lone {"--frames"} gives just "--frames", and {"--offline", "--network",
        // "lan"} gives "--offline --network".
        const std::string shown = bad.front() + (bad.size() > 1 ? " " + bad[1] : "");
        EXPECT_EQ(run.exitCode, 2) << shown << "\n" << describe(run);
        EXPECT_NE(run.err.find("pacerun: " + message), std::string::npos)
            << shown << ": should say \"" << message << "\"\n"
            << describe(run);
        // A sentence a person reads, not a dump of the type's range.
        std::istringstream lines(run.err);
        // The limit applies to each line of standard error by itself, not to the output as a
        // whole.
        for (std::string line; std::getline(lines, line);)
            EXPECT_LT(line.size(), 200u) << shown << "\n" << describe(run);
        // A run prints its summary when it ends, so a missing one shows that no run was played.
        EXPECT_EQ(run.out.find("Summary:"), std::string::npos) << shown;
        EXPECT_FALSE(std::filesystem::exists(scratch / "data")) << shown;
    }
}

// The edges of each range are accepted, and numbers mean what they say in decimal.
TEST(PacerunApp, NumbersAtTheEdgesOfTheirRangesAreTakenAsWritten) {
    // These cases call the parser directly in this process, because the values it stored cannot be
    // read from the output of a child. The lambdas capture nothing, which is what lets them
    // convert to the plain function pointer in check.
    struct Case {
        std::vector<std::string> args;
        void (*check)(const app::RunOptions&);
    };
    // "010" must give 10; a parser that took the leading zero as an octal prefix would give 8. The
    // --dt values are compared with float literals because the comparison is exact and 0.001f is
    // not the same number as the double 0.001.
    const Case cases[] = {
        {{"--frames", "010"}, [](const app::RunOptions& o) { EXPECT_EQ(o.frames, 10); }},
        {{"--frames", "100000000"},
         [](const app::RunOptions& o) { EXPECT_EQ(o.frames, 100'000'000); }},
        {{"--seconds", "1000000"},
         [](const app::RunOptions& o) { EXPECT_EQ(o.seconds, 1'000'000.0); }},
        {{"--seconds", "0.01"}, [](const app::RunOptions& o) { EXPECT_EQ(o.seconds, 0.01); }},
        {{"--dt", "0.001"}, [](const app::RunOptions& o) { EXPECT_EQ(o.frameSeconds, 0.001f); }},
        {{"--dt", "0.3333333"},
         [](const app::RunOptions& o) { EXPECT_EQ(o.frameSeconds, 0.3333333f); }},
        {{"--seed", "0"}, [](const app::RunOptions& o) { EXPECT_EQ(o.seed, 0u); }},
        {{"--seed", "010"}, [](const app::RunOptions& o) { EXPECT_EQ(o.seed, 10u); }},
        {{"--seed", "18446744073709551615"},
         [](const app::RunOptions& o) { EXPECT_EQ(o.seed, 18446744073709551615u); }},
        {{"--set-level", "1000000"},
         [](const app::RunOptions& o) { EXPECT_EQ(o.setLevel, 1'000'000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        std::vector<std::string> words{"pacerun"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        // The pointers refer to the character buffers inside words, so words must not grow or
        // change once this list is filled.
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        // Declared inside the loop so that a value parsed for one case cannot satisfy the check of
        // another.
        app::RunOptions options;
        // An empty result is how the parser reports that it accepted the command line. On anything
        // else the options are not worth checking.
        ASSERT_EQ(app::parseRunOptions(static_cast<int>(argv.size()), argv.data(), options),
                  std::nullopt);
        c.check(options);
    }
}

TEST(PacerunApp, ADataFolderThatCannotBeCreatedFailsWithItsName) {
    TempDir scratch;
    // The unnamed stream closes at the end of this statement, so the file is in place before the
    // run starts. With a regular file as the parent, creating the folder fails whatever rights the
    // user has; a write-protected folder would not stop root.
    std::ofstream(scratch / "taken") << "a file where the folder should go";
    const std::string data = (scratch / "taken" / "data").string();
    const RunResult run =
        runPacerun({"--headless", "--frames", "5", "--data-dir", data}, scratch.path());
    EXPECT_NE(run.exitCode, 0) << describe(run);
    EXPECT_NE(run.err.find(data), std::string::npos) << describe(run);
}

// A copy of the shipped content with `file` replaced by `text` (or removed when text is null).
std::filesystem::path ContentCopy(const TempDir& scratch, const char* file, const char* text) {
    // The copy lives inside the caller's scratch folder, so the returned path is good only as long
    // as that folder is. Call this once per TempDir, since copy_file fails if the target already
    // exists.
    const std::filesystem::path dir = scratch / "content";
    std::filesystem::create_directories(dir);
    for (const char* name :
         {"levels.json", "course.json", "menu.json", "scenario.json", "settings.json"})
        std::filesystem::copy_file(std::filesystem::path(PACERUN_CONTENT_DIR) / name, dir / name);
    // Removing comes first in both cases. For a replacement, it means the text goes into a newly
    // created file and not into one that took its permissions from the shipped original.
    if (file) std::filesystem::remove(dir / file);
    if (file && text) std::ofstream(dir / file) << text;
    return dir;
}

TEST(PacerunApp, ContentThatFailsToLoadIsNamedAndTheRunEndsWithItsSummaryAndStatusTwo) {
    struct Case {
        const char* name;
        const char* file;  // replaced in the copy; null: the copy as shipped
        const char* text;  // its new text; null: removed
        int exitCode;
    };
    // The first row is the control: an untouched copy must end with status 0, so the failures in
    // the other rows come from the changed file and not from the copying. The last row is
    // well-formed JSON, so there it is the value that must be rejected.
    const Case cases[] = {
        {"as shipped", nullptr, nullptr, 0},
        {"entry without a speed", "levels.json",
         R"({"levels": [{"levelNumber": 1, "requiredPoints": 200, "score": 10}]})", 2},
        {"catalogue missing", "levels.json", nullptr, 2},
        {"course malformed", "course.json", "{\"blocks\": [", 2},
        {"menu page not on the web", "menu.json", R"({"privacyURL": "file:///etc/passwd"})", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir scratch;
        const std::filesystem::path content = ContentCopy(scratch, c.file, c.text);
        const RunResult run =
            runPacerun({"--headless", "--frames", "30", "--data-dir", (scratch / "data").string(),
                        "--content-dir", content.string()},
                       scratch.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << describe(run);
        // The summary is expected in the failing rows too. Status 2 here means that the run was
        // played to its end without some content, unlike a refused command line, which also gives
        // 2 but prints no summary.
        EXPECT_TRUE(parseSummary(run.out)) << describe(run);
        const std::string closing = "The run played without content that could not be loaded";
        if (c.file) {
            const std::string path = (content / c.file).string();
            // The path has to follow the closing sentence directly. Finding it elsewhere in the
            // log, such as in the loader's own error, is not enough.
            EXPECT_NE(run.err.find(closing + ": " + path), std::string::npos) << describe(run);
        } else {
            EXPECT_EQ(run.err.find(closing), std::string::npos) << describe(run);
        }
    }
}

// --quiet keeps every error line on standard error, once each, and only those; the log file
// still gets every line.
TEST(PacerunApp, AQuietRunWithoutContentStillSaysSoOnStandardError) {
    // The folder "none" is not created, so no content file can be found in it, and the closing
    // line is expected to name the folder.
    TempDir scratch;
    const RunResult run =
        runPacerun({"--headless", "--quiet", "--frames", "30", "--data-dir",
                    (scratch / "data").string(), "--content-dir", (scratch / "none").string()},
                   scratch.path());
    EXPECT_EQ(run.exitCode, 2) << describe(run);
    EXPECT_TRUE(parseSummary(run.out)) << describe(run);
    const std::string none = (scratch / "none").string();
    for (const std::string& said :
         {"[error] " + none + "/levels.json: file not found",
          "[error] The run played without content that could not be loaded: " + none})
        EXPECT_NE(run.err.find(said), std::string::npos) << said << "\n" << describe(run);
    std::istringstream lines(run.err);
    std::set<std::string> seen;
    for (std::string line; std::getline(lines, line);) {
        // A single [info] line on standard error fails here, which is what holds --quiet to its
        // promise.
        EXPECT_TRUE(line.starts_with("[error] ")) << line;
        // insert() reports false in second when the line is already in the set, which is how a
        // repeated error shows up.
        EXPECT_TRUE(seen.insert(line).second) << "said twice: " << line;
    }
    // The [info] line is one that --quiet kept off standard error, so finding it here shows that
    // the two outputs are filtered separately.
    std::ifstream logFile(scratch / "data/pacerun.log");
    const std::string log{std::istreambuf_iterator<char>(logFile), {}};
    EXPECT_NE(log.find("[info] Starting Level 1"), std::string::npos) << log;
    EXPECT_NE(log.find("[error] The run played without content"), std::string::npos) << log;
}

// The run the executable makes, played twice by this process (its second world reuses the
// handle slots of the first in another order) and once by a fresh one: the same final state, bit
// for bit (the state digest covers every pose and velocity).
TEST(PacerunApp, ARunReplaysBitForBitInSuccessiveWorldsAndInAFreshProcess) {
    // Plays the same 600 frames with seed 7 as the child below, but by calling runSession()
    // directly. It returns the summary line for comparison.
    const auto inThisProcess = [] {
        // Each call needs its own folder: progress stored by the first call would change where the
        // second one starts.
        TempDir scratch;
        app::RunOptions options;
        options.headless = options.autoplay = options.quiet = true;
        options.frames = 600;
        options.seed = 7;
        options.dataDir = scratch / "data";
        options.contentDir = PACERUN_CONTENT_DIR;
        // GoogleTest allows one stdout capture at a time, so it has to be ended by
        // GetCapturedStdout() before the lambda is called again.
        testing::internal::CaptureStdout();
        const int exitCode = app::runSession(options);
        const std::string out = testing::internal::GetCapturedStdout();
        // ASSERT macros return without a value and cannot be used in a lambda that returns a
        // string, hence EXPECT here.
        EXPECT_EQ(exitCode, 0) << out;
        const auto summary = parseSummary(out);
        // Without a summary the captured output is returned instead. It cannot equal a summary
        // line, so the comparison fails and shows what was printed.
        return summary ? summary->line : "no summary in: " + out;
    };
    TempDir scratch;
    const RunResult fresh = runPacerun({"--headless", "--autoplay", "--frames", "600", "--seed",
                                        "7", "--quiet", "--data-dir", (scratch / "data").string()},
                                       scratch.path());
    const auto freshSummary = parseSummary(fresh.out);
    ASSERT_TRUE(freshSummary) << describe(fresh);
    // The two identical checks are not redundant: the first call builds the first world in this
    // process, the second call builds the next one after it.
    EXPECT_EQ(inThisProcess(), freshSummary->line);
    EXPECT_EQ(inThisProcess(), freshSummary->line);
}

TEST(PacerunApp, TheSameSeedReplaysTheSameRunAndAnotherSeedDoesNot) {
    // Runs 600 frames in a new data folder and returns the whole summary line, which ends in the
    // state digest, so two equal results mean equal totals and an equal final state.
    const auto finalState = [](const char* seed) {
        TempDir scratch;
        const RunResult result =
            runPacerun({"--headless", "--autoplay", "--frames", "600", "--seed", seed, "--quiet",
                        "--data-dir", (scratch / "data").string()},
                       scratch.path());
        EXPECT_EQ(result.exitCode, 0) << describe(result);
        auto summary = parseSummary(result.out);
        EXPECT_TRUE(summary) << describe(result);
        // Two runs that both lack a summary would compare equal below, but the EXPECT_TRUE above
        // has already failed the test by then.
        return summary ? summary->line : std::string("no summary");
    };
    const std::string first = finalState("7");
    EXPECT_EQ(first, finalState("7"));
    EXPECT_NE(first, finalState("8")) << "the seed must reach the simulation";
}

}  // namespace
