// Recordings and their replays, from outside: an autoplay run through the front end recorded and
// played back without autoplay, and the replays that must be refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/app/run_pacerun.h"
#include "tests/support/replay_check.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace pacerun_test;  // the run helpers of run_pacerun.h and TempDir

// Through the front end (the presser's clicks) and two ad breaks (the ads panel presser, a
// rewarded ad, the simulated ads' real-time countdowns), into the game's later levels.
const std::vector<std::string> kAutoplayRun = {"--headless", "--autoplay", "--scene", "0",
                                               "--seconds",  "90",         "--quiet"};

// The order of the members matters: file is built from scratch, so scratch has to be initialised
// before it. Keeping the folder in the same object lets the recording and its stored progress last
// as long as the result.
struct Recorded {
    TempDir scratch;
    std::filesystem::path file = scratch / "run.json";
    RunResult run;
};

// One recorded run shared by the cases, made before the first.
class PacerunReplay : public ::testing::Test {
protected:
    // Playing 90 seconds once spares each case its own run. The exit code is not checked here, so
    // a case starts by asserting it.
    static void SetUpTestSuite() {
        recorded_ = std::make_unique<Recorded>();
        std::vector<std::string> args = kAutoplayRun;
        args.insert(args.end(), {"--record", recorded_->file.string(), "--data-dir",
                                 (recorded_->scratch / "recorded").string()});
        recorded_->run = runPacerun(args, recorded_->scratch.path());
    }
    static void TearDownTestSuite() { recorded_.reset(); }
    // The cases share this object and the files behind it, so a case must leave the recording and
    // the "recorded" data folder as it found them; edited copies go to another file.
    static const Recorded& recordedAutoplayRun() { return *recorded_; }

private:
    static inline std::unique_ptr<Recorded> recorded_;
};

TEST_F(PacerunReplay, AnAutoplayRunReplayedWithoutAutoplayEndsTheSameBitForBit) {
    const Recorded& recorded = recordedAutoplayRun();
    ASSERT_EQ(recorded.run.exitCode, 0) << describe(recorded.run);
    const auto original = parseSummary(recorded.run.out);
    ASSERT_TRUE(original) << describe(recorded.run);
    // The run did meet what a replay has to carry: the presses made for the player and the ads.
    const std::string text = readText(recorded.file);
    // Looks for the text "object":"StartButton" and the like, which relies on the recording being
    // written without spaces after the colons.
    for (const char* press : {"Mode1Button", "StartButton", "ShowAdButton"})
        EXPECT_NE(text.find(std::string("\"object\":\"") + press + "\""), std::string::npos)
            << press;
    EXPECT_GT(original->count("interstitials"), 0) << original->line;

    TempDir replayScratch;
    // Neither --autoplay nor --scene nor --seconds is passed: the presses, the opening scene and
    // the length all have to come from the recording. The data folder is a new one, as it was for
    // the recorded run.
    const RunResult replay =
        runPacerun({"--headless", "--quiet", "--replay", recorded.file.string(), "--data-dir",
                    (replayScratch / "replayed").string()},
                   replayScratch.path());
    ASSERT_EQ(replay.exitCode, 0) << describe(replay);
    const auto replayed = parseSummary(replay.out);
    ASSERT_TRUE(replayed) << describe(replay);
    EXPECT_EQ(replayed->line, original->line);
    // Compares the stored progress as well, since the summary line covers the run and not what was
    // saved.
    EXPECT_EQ(storedEntries(replayScratch / "replayed"),
              storedEntries(recorded.scratch / "recorded"));
}

TEST_F(PacerunReplay, ARecordingThatDoesNotFitIsRefusedNamingTheEntry) {
    const Recorded& recorded = recordedAutoplayRun();
    ASSERT_EQ(recorded.run.exitCode, 0) << describe(recorded.run);
    const std::string original = readText(recorded.file);
    struct Case {
        const char* name;
        std::string from, to;  // the first `from` in the file becomes `to`
        std::string error;     // on standard error
    };
    // The searched text "build":" is 9 characters long, so adding 9 lands on the first character
    // of the value, and the next quote ends it. The real build name is needed both to find the
    // field and to word the expected error.
    const std::string build = [&] {
        const auto at = original.find("\"build\":\"") + 9;
        return original.substr(at, original.find('"', at) - at);
    }();
    const std::string file = (recorded.scratch / "edited.json").string();
    // Each case spoils one thing in an otherwise good recording. Putting "-" after "frameTimes":[[
    // turns the first frame time into -0.01666666753590107, which is 1/60 s held as a float, and a
    // "0" put in front of the scenario's recorded value stops it matching the file in use.
    const std::vector<Case> cases{
        {"an older build", "\"build\":\"" + build + "\"", "\"build\":\"v0.1-older\"",
         file + ": field \"build\": recorded by build \"v0.1-older\", this is build \"" + build +
             "\""},
        {"another version", "\"version\":1", "\"version\":0",
         file + ": field \"version\": this build plays recordings of version 1, not 0"},
        {"a broken event", "\"type\":\"click\"", "\"type\":\"clack\"",
         file + ": events[0]: field \"type\": unknown value \"clack\""},
        {"an event without its frame", "{\"frame\":", "{\"frames\":",
         file + ": events[0]: needs exactly one of \"time\" and \"frame\""},
        {"a broken frame time", "\"frameTimes\":[[", "\"frameTimes\":[[-",
         file + ": field \"frameTimes\": entry 0: expected [seconds above 0, frames above 0], got "
                "[-0.01666666753590107,"},
        {"a changed scenario", "\"scenario\":\"", "\"scenario\":\"0",
         file + ": files[\"scenario\"]: the run recorded another version of it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts again from the unedited text, so the changes of earlier cases do not add up.
        std::string edited = original;
        const auto at = edited.find(c.from);
        // If the format changed and the text were no longer found, an intact recording would be
        // replayed. Stopping here names the text that is missing.
        ASSERT_NE(at, std::string::npos) << c.from;
        writeText(file, edited.replace(at, c.from.size(), c.to));
        TempDir scratch;
        const RunResult run = runPacerun(
            {"--headless", "--quiet", "--replay", file, "--data-dir", (scratch / "d").string()},
            scratch.path());
        EXPECT_EQ(run.exitCode, 2) << describe(run);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << describe(run);
        EXPECT_NE(run.err.find("--replay " + file + " was refused"), std::string::npos)
            << describe(run);
        EXPECT_FALSE(parseSummary(run.out)) << describe(run);  // the run did not start
    }
}

TEST_F(PacerunReplay, AReplayNeitherOverwritesProgressNorTakesOptionsThatContradictIt) {
    const Recorded& recorded = recordedAutoplayRun();
    ASSERT_EQ(recorded.run.exitCode, 0) << describe(recorded.run);
    const auto dataDir = recorded.scratch / "recorded";
    // Taken before the refused replay, to show afterwards that it wrote nothing into the folder.
    const auto before = storedEntries(dataDir);
    // The recorded run's own folder holds what it ended with, not what it started from.
    const RunResult intoProgress =
        runPacerun({"--headless", "--quiet", "--replay", recorded.file.string(), "--data-dir",
                    dataDir.string()},
                   recorded.scratch.path());
    EXPECT_EQ(intoProgress.exitCode, 2) << describe(intoProgress);
    EXPECT_NE(intoProgress.err.find("holds other stored progress than the recording started "
                                    "from (its \"store\")"),
              std::string::npos)
        << describe(intoProgress);
    EXPECT_EQ(storedEntries(dataDir), before);

    // The first list spells out its type because the element type of the loop's range is deduced
    // from it; the other two are then converted to the same type.
    for (const std::vector<std::string>& beside :
         {std::vector<std::string>{"--seed", "7"}, {"--autoplay"}, {"--dt", "0.02"}}) {
        // An empty data folder rules out the stored-progress refusal above, which leaves the extra
        // option as the reason for the status.
        TempDir scratch;
        std::vector<std::string> args{"--headless", "--replay", recorded.file.string(),
                                      "--data-dir", (scratch / "d").string()};
        args.insert(args.end(), beside.begin(), beside.end());
        const RunResult run = runPacerun(args, scratch.path());
        EXPECT_EQ(run.exitCode, 2) << describe(run);
        // beside[0] is the option without its value, so for {"--dt", "0.02"} the message must read
        // "--dt cannot be given with --replay".
        EXPECT_NE(run.err.find(beside[0] + " cannot be given with --replay"), std::string::npos)
            << describe(run);
    }
}

// The parent folder is missing, so the recording cannot be opened. The status is 1, not the 2 of a
// refused replay, and the message names the ".part" file the program tried to write.
TEST(PacerunRecord, ARecordingThatCannotBeWrittenStopsTheRunBeforeItStarts) {
    TempDir scratch;
    const std::string file = (scratch / "no-such-folder" / "run.json").string();
    const RunResult run = runPacerun(
        {"--headless", "--frames", "5", "--record", file, "--data-dir", (scratch / "d").string()},
        scratch.path());
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_NE(run.err.find("--record " + file + ": cannot write " + file + ".part"),
              std::string::npos)
        << describe(run);
    EXPECT_FALSE(parseSummary(run.out)) << describe(run);
}

}  // namespace
