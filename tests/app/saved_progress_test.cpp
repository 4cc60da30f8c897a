// The saved progress seen from outside: a run killed mid-game, a second process on the same data
// folder and a damaged save file. Every case uses a fresh data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/run_pacerun.h"
#include "tests/support/file_override.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace pacerun_test;  // the run helpers of run_pacerun.h, TempDir, dropFileOverride

// The level a run starts at: the first "Starting Level N" it logs.
int startLevelOf(const RunResult& run) {
    const std::vector<int> levels = startedLevels(run.err);
    return levels.empty() ? 0 : levels.front();
}

bool mentions(const RunResult& run, const std::string& text) {
    return run.err.find(text) != std::string::npos;
}

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(PacerunSavedProgress, AKilledRunKeepsTheLevelsItFinished) {
    TempDir scratch;
    const std::string data = (scratch / "data").string();
    {
        PacerunProcess game({"--headless", "--autoplay", "--seconds", "120", "--data-dir", data},
                            scratch.path());
        ASSERT_TRUE(game.waitForError("Starting Level 3")) << describe(game.wait());
        game.kill();
        game.wait();
    }
    const RunResult next =
        runPacerun({"--headless", "--frames", "2", "--data-dir", data}, scratch.path());
    ASSERT_EQ(next.exitCode, 0) << describe(next);
    EXPECT_TRUE(mentions(next, "Store: opened")) << describe(next);
    EXPECT_FALSE(mentions(next, "cannot")) << describe(next);
    const std::optional<Summary> summary = parseSummary(next.out);
    ASSERT_TRUE(summary) << describe(next);
    EXPECT_EQ(summary->count("unsaved changes"), 0) << describe(next);
    // Level 2 was saved and flushed by the award that reached it, before level 3 was announced.
    EXPECT_GE(startLevelOf(next), 2) << describe(next);
}

// The second process plays on in memory, and its end says the run was not saved.
TEST(PacerunSavedProgress, ASecondProcessOnTheSameFolderIsToldAndWritesNothing) {
    TempDir scratch;
    const std::string data = (scratch / "data").string();
    PacerunProcess holder({"--headless", "--frames", "100000000", "--data-dir", data},
                          scratch.path());
    ASSERT_TRUE(holder.waitForError("Store: opened")) << describe(holder.wait());

    const RunResult second = runPacerun(
        {"--headless", "--frames", "5", "--data-dir", data, "--set-level", "7"}, scratch.path());
    EXPECT_EQ(second.exitCode, 1) << describe(second);
    EXPECT_TRUE(mentions(second, "is in use by another process")) << describe(second);
    const std::optional<Summary> summary = parseSummary(second.out);
    ASSERT_TRUE(summary) << describe(second);
    EXPECT_GT(summary->count("unsaved changes"), 0) << describe(second);
    EXPECT_TRUE(mentions(second, "The run's progress was not saved: ")) << describe(second);

    holder.kill();
    holder.wait();
    const RunResult after =
        runPacerun({"--headless", "--frames", "2", "--data-dir", data}, scratch.path());
    ASSERT_EQ(after.exitCode, 0) << describe(after);
    EXPECT_TRUE(mentions(after, "Store: opened")) << describe(after);
    EXPECT_EQ(startLevelOf(after), 1) << "the second process's level reached the save\n"
                                      << describe(after);
}

// A save file the game may read but not write: the run plays from the saved level, says once
// that progress is not being saved and why, counts what it could not save in its summary and
// ends with status 1; nothing claims a save that did not happen.
TEST(PacerunSavedProgress, AReadOnlySaveFileIsToldAndTheRunEndsWithStatus1) {
    TempDir scratch;
    const std::filesystem::path data = scratch / "data";
    const std::vector<std::string> levelFour = {"--headless",  "--frames",    "5", "--data-dir",
                                                data.string(), "--set-level", "4"};
    const RunResult saving = runPacerun(levelFour, scratch.path());
    ASSERT_EQ(saving.exitCode, 0) << describe(saving);
    std::filesystem::permissions(data / "store.db", std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::others_read);
    ASSERT_TRUE(dropFileOverride()) << "root could write the read-only file";

    const RunResult run =
        runPacerun({"--headless", "--frames", "5", "--data-dir", data.string(), "--set-level", "6"},
                   scratch.path());
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_EQ(startLevelOf(run), 4) << describe(run);
    const std::optional<Summary> summary = parseSummary(run.out);
    ASSERT_TRUE(summary) << describe(run);
    EXPECT_EQ(summary->level, 6) << describe(run);
    EXPECT_GT(summary->count("unsaved changes"), 0) << describe(run);
    const std::string warning = "Store: progress is not being saved to " +
                                (data / "store.db").string() +
                                ": the database or its folder is read-only";
    EXPECT_EQ(countOf(run.err, warning), 1) << describe(run);
    EXPECT_EQ(countOf(run.err, "The run's progress was not saved: "), 1) << describe(run);
    EXPECT_FALSE(mentions(run, "completes it")) << describe(run);
    EXPECT_FALSE(mentions(run, "works again")) << describe(run);
}

TEST(PacerunSavedProgress, ADamagedSaveIsSetAsideAndTheGameStartsFresh) {
    TempDir scratch;
    const std::filesystem::path data = scratch / "data";
    std::filesystem::create_directories(data);
    const std::string garbage(4096, '\x5a');
    std::ofstream(data / "store.db", std::ios::binary) << garbage;

    const RunResult run =
        runPacerun({"--headless", "--frames", "5", "--data-dir", data.string()}, scratch.path());
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_TRUE(mentions(run, "moved it aside to")) << describe(run);
    EXPECT_EQ(startLevelOf(run), 1) << describe(run);

    // The damaged file is kept, byte for byte, under another name.
    int keptCopies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("store.db.corrupt-", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        keptCopies += bytes.str() == garbage;
    }
    EXPECT_EQ(keptCopies, 1) << describe(run);
}

}  // namespace
