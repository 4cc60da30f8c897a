// Runs killed without warning (SIGKILL) at random moments, a hundred times, each restart
// continuing from what the last one saved: the store passes SQLite's quick check, the saved
// progress is a state the level catalogue's award sequence reaches and never goes back, the
// level announced before the kill is kept, and the daily reward's coins match its day. A long
// series (3600 s runs) climbs the levels, a short one (60 s runs) restarts often, and each
// restart happens a day after the last, so the reward is offered and claimed on the way.
// SIGTERM and SIGINT end a run with its summary and the store flushed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/wall_clock.h"
#include "engine/store/sqlite_store.h"
#include "game/frontend/daily_reward_system.h"
#include "game/progression/game_manager.h"
#include "game/progression/level_database.h"
#include "tests/app/run_pacerun.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace pacerun_test;

struct Progress {
    int level = 1;
    int points = 0;
    bool operator==(const Progress&) const = default;
};

// Every state the awards can reach from a fresh start: each award pays the level's score, and a
// level's requirement carries the surplus into the next (the last level holds).
std::vector<Progress> awardSequence(const game::LevelDatabase& levels, std::size_t length) {
    std::vector<Progress> states{{1, 0}};
    Progress p;
    while (states.size() < length) {
        const game::LevelData* level = levels.GetLevelData(p.level);
        if (!level || level->score <= 0) break;
        p.points += level->score;
        for (;;) {
            const game::LevelData* current = levels.GetLevelData(p.level);
            const int required = std::max(1, current->requiredPoints);
            if (p.points < required) break;
            if (!levels.GetLevelData(p.level + 1)) {
                p.points = required;
                break;
            }
            p.points -= required;
            ++p.level;
        }
        if (p == states.back()) break;  // the last level, held
        states.push_back(p);
    }
    return states;
}

std::string quickCheck(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

// The coins n claims pay: day d of the seven-day cycle pays 100 d.
int coinsAfterClaims(int claims) {
    int coins = 0;
    for (int i = 0; i < claims; ++i) coins += (i % 7 + 1) * 100;
    return coins;
}

struct Saved {
    Progress progress;
    float speed = 0;
    int coins = 0;
    int rewardDay = 0;
};

Saved readSaved(const std::filesystem::path& data) {
    const auto store = engine::SqliteStore::open(data);
    Saved saved;
    saved.progress = {store->getInt(game::GameManager::CurrentLevelPrefKey, 1),
                      store->getInt(game::GameManager::CurrentPointsPrefKey, 0)};
    saved.speed = store->getFloat(game::GameManager::CurrentSpeedPrefKey, -1);  // -1: not saved
    saved.coins = store->getInt(game::DailyRewardSystem::COINS_KEY, 0);
    saved.rewardDay = store->getInt(game::DailyRewardSystem::CURRENT_DAY_KEY, 0);
    return saved;
}

// The wall clock of the n-th run: a little more than a day after the one before.
std::string startOfRun(int run) {
    const auto instant = std::chrono::sys_days{std::chrono::year{2026} / 5 / 1} +
                         std::chrono::hours{9 + 25 * run};
    return engine::WallClock::format(std::chrono::sys_seconds{instant});
}

void killSeries(const char* seconds, int kills, double maxKillAfter, unsigned seed) {
    SCOPED_TRACE(std::string("runs of ") + seconds + " s");
    const auto levels = game::LevelDatabase::LoadFromFile(
        std::filesystem::path(PACERUN_CONTENT_DIR) / "levels.json");
    ASSERT_TRUE(levels);
    const std::vector<Progress> sequence = awardSequence(*levels, 100000);
    TempDir scratch;
    const std::filesystem::path data = scratch / "data";
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> killAfter(0.02, maxKillAfter);
    std::size_t reached = 0;  // index in the award sequence
    int claims = 0;
    for (int run = 0; run < kills; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        PacerunProcess game({"--headless", "--autoplay", "--scene", "0", "--seconds", seconds,
                             "--now", startOfRun(run), "--data-dir", data.string()},
                            scratch.path());
        std::this_thread::sleep_for(std::chrono::duration<double>(killAfter(random)));
        game.kill();
        const RunResult killed = game.wait();

        // Killed before the store was made (a slow start): nothing was saved, nothing to check.
        if (!std::filesystem::exists(data / "store.db")) continue;
        ASSERT_EQ(quickCheck(data / "store.db"), "ok");
        const Saved saved = readSaved(data);
        const auto at = std::find(sequence.begin() + static_cast<std::ptrdiff_t>(reached),
                                  sequence.end(), saved.progress);
        ASSERT_NE(at, sequence.end())
            << "level " << saved.progress.level << ", points " << saved.progress.points
            << " is not on the award sequence at or after step " << reached;
        reached = static_cast<std::size_t>(at - sequence.begin());
        if (saved.speed >= 0) {
            EXPECT_FLOAT_EQ(saved.speed, levels->GetLevelData(saved.progress.level)->speed);
        }
        // A level announced is saved by the award that reached it, within its frame; only the
        // announcement of the very last frame may be lost with it.
        const std::vector<int> announced = startedLevels(killed.err);
        EXPECT_GE(saved.progress.level, announced.empty() ? 1 : announced.back() - 1);

        // Coins and day are written in one frame, together.
        if (saved.coins != coinsAfterClaims(claims)) {
            EXPECT_EQ(saved.coins, coinsAfterClaims(claims + 1)) << "one claim per run at most";
            ++claims;
        }
        EXPECT_EQ(saved.rewardDay, claims == 0 ? 0 : (claims - 1) % 7 + 1) << "coins "
                                                                             << saved.coins;
    }
    EXPECT_GE(reached, 10u) << "the series got somewhere";
    EXPECT_GE(claims, 1) << "the reward was claimed on the way";
}

TEST(KillTest, KilledRunsLoseNothingAndNeverCorruptTheStore) {
    killSeries("60", 50, 0.5, 11);
    killSeries("3600", 50, 1.5, 12);
}

TEST(KillTest, TermAndIntEndTheRunWithItsSummaryAndAFlush) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TempDir scratch;
        const std::filesystem::path data = scratch / "data";
        PacerunProcess game({"--headless", "--autoplay", "--seconds", "3600", "--data-dir",
                             data.string()},
                            scratch.path());
        ASSERT_TRUE(game.waitForError("Starting Level 3"));
        game.signal(signal);
        const RunResult run = game.wait();
        EXPECT_EQ(run.exitCode, 0) << describe(run);
        const auto summary = parseSummary(run.out);
        ASSERT_TRUE(summary) << describe(run);
        EXPECT_NE(run.err.find("Stopped by signal " + std::to_string(signal)), std::string::npos)
            << describe(run);
        const Saved saved = readSaved(data);
        EXPECT_EQ(saved.progress, (Progress{summary->level, summary->points})) << summary->line;
    }
}

}  // namespace
