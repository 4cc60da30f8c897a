// The saved progress seen from outside: a run killed mid-game, a second process on the same data
// folder and a damaged save file. Every case uses a fresh data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/run_pacerun.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace pacerun_test;  // the run helpers of run_pacerun.h and TempDir

// The level a run starts at: the first "Starting Level N" it logs.
int startLevelOf(const RunResult& run) {
    const std::vector<int> levels = startedLevels(run.err);
    return levels.empty() ? 0 : levels.front();
}

bool mentions(const RunResult& run, const std::string& text) {
    return run.err.find(text) != std::string::npos;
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
    // Level 2 was saved and flushed by the award that reached it, before level 3 was announced.
    EXPECT_GE(startLevelOf(next), 2) << describe(next);
}

TEST(PacerunSavedProgress, ASecondProcessOnTheSameFolderIsToldAndWritesNothing) {
    TempDir scratch;
    const std::string data = (scratch / "data").string();
    PacerunProcess holder({"--headless", "--frames", "100000000", "--data-dir", data},
                          scratch.path());
    ASSERT_TRUE(holder.waitForError("Store: opened")) << describe(holder.wait());

    const RunResult second = runPacerun(
        {"--headless", "--frames", "5", "--data-dir", data, "--set-level", "7"}, scratch.path());
    EXPECT_EQ(second.exitCode, 0) << describe(second);  // the game still runs, unsaved
    EXPECT_TRUE(mentions(second, "is in use by another process")) << describe(second);
    EXPECT_TRUE(parseSummary(second.out)) << describe(second);

    holder.kill();
    holder.wait();
    const RunResult after =
        runPacerun({"--headless", "--frames", "2", "--data-dir", data}, scratch.path());
    ASSERT_EQ(after.exitCode, 0) << describe(after);
    EXPECT_TRUE(mentions(after, "Store: opened")) << describe(after);
    EXPECT_EQ(startLevelOf(after), 1) << "the second process's level reached the save\n"
                                      << describe(after);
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
