#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/sqlite_store.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::KeyValueStore;
using engine::SqliteStore;
using engine::StoreValue;
using pacerun_test::TempDir;

std::unique_ptr<KeyValueStore> openSqlite(const std::filesystem::path& dir) {
    std::unique_ptr<KeyValueStore> store = SqliteStore::open(dir);
    EXPECT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr) << "fell back to memory";
    return store;
}

// Reads a key back as the same type as `like`; a missing key or another type gives a sentinel
// that never equals the written values below.
StoreValue readAs(const KeyValueStore& store, const std::string& key, const StoreValue& like) {
    if (!store.hasKey(key)) return std::string("<missing>");
    if (std::holds_alternative<std::int32_t>(like)) {
        return store.getInt(key, std::numeric_limits<std::int32_t>::min() + 1);
    }
    if (std::holds_alternative<float>(like)) return store.getFloat(key, -7.77f);
    return store.getString(key, "<other type>");
}

struct Entry {
    std::string key;
    StoreValue value;
};

const std::vector<Entry>& entries() {
    static const std::vector<Entry> all = {
        {"int.zero", std::int32_t{0}},
        {"int.min", std::numeric_limits<std::int32_t>::min()},
        {"int.max", std::numeric_limits<std::int32_t>::max()},
        {"int.negative", std::int32_t{-42}},
        {"float.fraction", 0.1f},
        {"float.negative", -1234.5f},
        {"float.whole", 3.0f},  // must stay a float, not turn into an int
        {"float.smallest", std::numeric_limits<float>::denorm_min()},
        {"float.max", std::numeric_limits<float>::max()},
        {"float.infinity", -std::numeric_limits<float>::infinity()},
        {"string.empty", std::string()},
        {"string.utf8", std::string("Stufe \xc3\xbc \xe2\x9c\x93")},
        {"string.sql", std::string("'); DROP TABLE entries; --")},
        {"string.embedded-nul", std::string("a\0b", 3)},
        {"string.long", std::string(100000, 'x')},
        {"key with 'quotes\", spaces; and -- dashes", std::int32_t{1}},
        {"", std::int32_t{5}},
        {std::string("nul\0key", 7), std::string("v")},
    };
    return all;
}

TEST(SqliteStore, TypedEntriesRoundTripAcrossReopen) {
    TempDir dir;
    {
        auto store = openSqlite(dir.path());
        for (const Entry& e : entries()) {
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::int32_t>) store->setInt(e.key, v);
                    if constexpr (std::is_same_v<T, float>) store->setFloat(e.key, v);
                    if constexpr (std::is_same_v<T, std::string>) store->setString(e.key, v);
                },
                e.value);
        }
        store->setFloat("float.nan", std::numeric_limits<float>::quiet_NaN());
        store->setInt("retyped", 3);
        store->flush();
        store->setString("retyped", "now text");  // a later commit replaces type and value
        store->flush();
    }
    auto store = openSqlite(dir.path());
    for (const Entry& e : entries()) {
        SCOPED_TRACE("key \"" + e.key + "\"");
        EXPECT_EQ(readAs(*store, e.key, e.value), e.value);
    }
    EXPECT_TRUE(store->hasKey("float.nan"));
    EXPECT_TRUE(std::isnan(store->getFloat("float.nan")));
    EXPECT_EQ(store->getString("retyped"), "now text");
    EXPECT_EQ(store->getInt("retyped", -1), -1);
    EXPECT_FALSE(store->hasPendingWrites());  // loading records no changes
}

TEST(SqliteStore, HasKeyAndDeletesPersist) {
    TempDir dir;
    {
        auto store = openSqlite(dir.path());
        store->setInt("a", 1);
        store->setInt("b", 2);
        store->setString("c", "three");
        store->endFrame();
        store->deleteKey("a");
        store->deleteKey("never-set");
        // No flush: closing commits what is still pending.
    }
    {
        auto store = openSqlite(dir.path());
        EXPECT_FALSE(store->hasKey("a"));
        EXPECT_EQ(store->getInt("a", 9), 9);
        EXPECT_TRUE(store->hasKey("b"));
        EXPECT_EQ(store->getString("c"), "three");
        store->deleteAll();
        store->setInt("b", 20);  // written again after the delete of everything
        store->flush();
    }
    auto store = openSqlite(dir.path());
    EXPECT_FALSE(store->hasKey("c"));
    EXPECT_EQ(store->getInt("b"), 20);
}

TEST(SqliteStore, BackgroundCheckpointCopiesCommitsIntoTheDatabaseFile) {
    TempDir dir;
    TempDir copy;
    auto store = openSqlite(dir.path());
    auto* sqlite = dynamic_cast<SqliteStore*>(store.get());
    ASSERT_NE(sqlite, nullptr);
    store->setInt("GameManager.CurrentLevel", 12);
    ASSERT_TRUE(store->finishSaving(std::chrono::seconds(10)));
    // Wait for the store's sync thread; no main-thread call triggers it.
    for (int i = 0; i < 2000 && sqlite->durableCommitCount() < 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(sqlite->durableCommitCount(), 1);
    // The database file alone, without its write-ahead log, now holds the value.
    std::filesystem::copy_file(sqlite->databasePath(), copy / "store.db");
    auto fromFile = openSqlite(copy.path());
    EXPECT_EQ(fromFile->getInt("GameManager.CurrentLevel"), 12);
}

// What makes a commit survive: the write-ahead log (a killed process) and the checkpoints'
// syncs (a power loss), which follow the background connection's setting. NORMAL on both keeps
// main-thread commits free of syncs; OFF would skip every sync without a word.
// A store made at this start (written without syncs while it is empty) and one reopened end up
// alike.
TEST(SqliteStore, RunsWithAWriteAheadLogAndSyncedCheckpoints) {
    constexpr int kNormal = 1;
    TempDir dir;
    for (const char* start : {"made", "reopened"}) {
        SCOPED_TRACE(start);
        auto store = openSqlite(dir.path());
        auto* sqlite = dynamic_cast<SqliteStore*>(store.get());
        ASSERT_NE(sqlite, nullptr);
        const engine::sqlite::ConnectionSettings main = sqlite->settings();
        EXPECT_EQ(main.journalMode, "wal");
        EXPECT_EQ(main.synchronous, kNormal);
        EXPECT_EQ(main.journalSizeLimit, SqliteStore::kLogLimitBytes);
        const engine::sqlite::ConnectionSettings background = sqlite->checkpointSettings();
        EXPECT_EQ(background.journalMode, "wal");
        EXPECT_EQ(background.synchronous, kNormal);
        store->setInt("written", 1);
    }
}

// A run faster than real time commits far more often than a checkpoint syncs, so a passive
// checkpoint never finds the log fully copied when the next commit starts and the log never
// starts over: 10 game hours of a headless run (a commit every 0.7 ms) left it at 725 MB. Made
// to start over at half its limit, it stays within the limit even at three times that pace
// (commits back to back are measured by bench/store_bench).
TEST(SqliteStore, WriteAheadLogStaysWithinItsLimitWhenCommitsOutpaceTheSyncs) {
    constexpr int kCommits = 8000;  // unchecked, a frame of over 4 KB each: 33 MB of log
    constexpr std::chrono::microseconds kPace{250};
    const auto limit = static_cast<std::uintmax_t>(SqliteStore::kLogLimitBytes);
    TempDir dir;
    auto store = openSqlite(dir.path());
    auto* sqlite = dynamic_cast<SqliteStore*>(store.get());
    ASSERT_NE(sqlite, nullptr);
    const std::filesystem::path log = dir / "store.db-wal";
    std::uintmax_t largest = 0;
    auto next = std::chrono::steady_clock::now();
    for (std::int32_t i = 1; i <= kCommits; ++i) {
        std::this_thread::sleep_until(next += kPace);
        store->setInt("GameManager.CurrentLevel", 1 + i / 1000);
        store->setInt("GameManager.CurrentPoints", i);
        store->setFloat("GameManager.CurrentSpeed", 5.0f + static_cast<float>(i % 7));
        store->flush();
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(log, ec);
        if (!ec) largest = std::max(largest, size);
    }
    // On an idle machine the log reaches about the limit before the checkpointer starts it over.
    // A machine too loaded to keep the pace lets SQLite restart the log by itself, which shows
    // nothing but is no fault of the store: the size is reported, not asserted from below.
    ::testing::Test::RecordProperty("largest_log_bytes", std::to_string(largest));
    // A disk stall on a busy machine can hold the checkpointer back for a moment, so the bound is
    // twice the target; unchecked, this log reaches 33 MB.
    EXPECT_LE(largest, 2 * limit);
    // Every commit still reaches the database file.
    ASSERT_TRUE(store->finishSaving(std::chrono::seconds(10)));
    const long commits = sqlite->transactionCount();
    for (int i = 0; i < 2000 && sqlite->durableCommitCount() < commits; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(sqlite->durableCommitCount(), commits);
    store.reset();
    EXPECT_EQ(openSqlite(dir.path())->getInt("GameManager.CurrentPoints"), kCommits);
}

TEST(SqliteStore, CreatesTheDataFolderAndLogsWhatItLoaded) {
    TempDir dir;
    const std::filesystem::path nested = dir / "nested/data";
    engine::LogCapture log;
    {
        auto store = openSqlite(nested);
        store->setInt("x", 1);
    }
    EXPECT_TRUE(std::filesystem::exists(nested / "store.db"));
    EXPECT_TRUE(log.contains("Store: opened " + (nested / "store.db").string() + " (0 entries)"));
    auto store = openSqlite(nested);
    EXPECT_TRUE(log.contains("Store: opened " + (nested / "store.db").string() + " (1 entry)"));
    for (const engine::LogLine& line : log.lines()) {
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    }
}

}  // namespace
