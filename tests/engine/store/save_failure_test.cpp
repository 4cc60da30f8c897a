// Saving that cannot work for a while or at all: another program holding a write lock on the
// database, a read-only file or folder. The game never waits for it: what it sets reads back at
// once from memory, one warning says progress is not being saved and why, the changes are kept
// and retried, and once saving works again nothing of them is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/store/sqlite_store.h"
#include "tests/support/file_override.h"
#include "tests/support/foreign_write_lock.h"
#include "tests/support/log_lines.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::KeyValueStore;
using engine::SqliteStore;
using pacerun_test::ForeignWriteLock;
using pacerun_test::TempDir;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kLongEnough = 10s;  // a commit that can land has landed by then, however loaded
constexpr auto kSomeRetries = 400ms;
constexpr int kAwards = 300;

std::string notSavedWarning(const fs::path& dir) {
    return "Store: progress is not being saved to " + (dir / "store.db").string() + ": ";
}

// Three entries per award, as the progress manager saves them, each award flushed.
void award(KeyValueStore& store, int i) {
    store.setInt("level", 1 + i / 100);
    store.setInt("points", i);
    store.setString("note." + std::to_string(i % 7), "award " + std::to_string(i));
    store.flush();
}

void expectAllAwards(const KeyValueStore& store) {
    EXPECT_EQ(store.getInt("level"), 1 + kAwards / 100);
    EXPECT_EQ(store.getInt("points"), kAwards);
    for (int i = kAwards - 6; i <= kAwards; ++i) {
        EXPECT_EQ(store.getString("note." + std::to_string(i % 7)), "award " + std::to_string(i));
    }
}

std::unique_ptr<KeyValueStore> openWithOneEntry(const fs::path& dir) {
    auto store = SqliteStore::open(dir);
    EXPECT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr) << "fell back to memory";
    store->setInt("before", 1);
    EXPECT_TRUE(store->finishSaving(kLongEnough));
    return store;
}

TEST(SqliteStoreSaveFailure, AForeignWriteLockHoldsTheChangesInMemoryUntilItGoes) {
    for (const char* begin : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        SCOPED_TRACE(begin);
        TempDir dir;
        engine::LogCapture log;
        auto store = openWithOneEntry(dir.path());
        ForeignWriteLock foreign(dir / "store.db", begin);
        ASSERT_TRUE(foreign.held()) << foreign.error();

        for (int i = 1; i <= kAwards / 2; ++i) {
            award(*store, i);
            ASSERT_EQ(store->getInt("points"), i);  // served from memory, whatever the disk does
        }
        EXPECT_FALSE(store->finishSaving(kSomeRetries));
        for (int i = kAwards / 2 + 1; i <= kAwards; ++i) award(*store, i);
        EXPECT_FALSE(store->finishSaving(kSomeRetries));
        EXPECT_EQ(store->unsavedCount(), 2u + 7u);  // level, points and the seven notes
        EXPECT_NE(store->unsavedReason().find("locked by another connection"), std::string::npos)
            << store->unsavedReason();
        EXPECT_EQ(log.countContaining(notSavedWarning(dir.path()) +
                                      "the database is locked by another connection"),
                  1)
            << pacerun_test::dump(log);

        foreign.release();
        EXPECT_TRUE(store->finishSaving(kLongEnough)) << store->unsavedReason();
        EXPECT_EQ(store->unsavedCount(), 0u);
        EXPECT_EQ(store->unsavedReason(), "");
        EXPECT_EQ(
            log.countContaining("Store: saving to " + (dir / "store.db").string() + " works again"),
            1);
        store.reset();
        auto reopened = SqliteStore::open(dir.path());
        expectAllAwards(*reopened);
        EXPECT_EQ(reopened->getInt("before"), 1);
        EXPECT_EQ(pacerun_test::errorsWithAll(log, {"Store"}), 0) << pacerun_test::dump(log);
    }
}

// Closing waits (boundedly) for the last commit: a lock that goes while the store closes loses
// nothing; one that stays is named in an error line, and nothing claims the changes were saved.
TEST(SqliteStoreSaveFailure, ClosingWaitsForTheLastCommitAndSaysWhatItCouldNotSave) {
    for (const bool lockGoesWhileClosing : {true, false}) {
        SCOPED_TRACE(lockGoesWhileClosing ? "lock goes while closing" : "lock stays");
        TempDir dir;
        engine::LogCapture log;
        auto store = openWithOneEntry(dir.path());
        ForeignWriteLock foreign(dir / "store.db");
        ASSERT_TRUE(foreign.held()) << foreign.error();
        for (int i = 1; i <= kAwards; ++i) award(*store, i);
        store->setInt("unflushed", 5);  // written in the last frame, never flushed
        {
            std::jthread releaser;
            if (lockGoesWhileClosing) {
                releaser = std::jthread([&] {
                    std::this_thread::sleep_for(300ms);
                    foreign.release();
                });
            }
            store.reset();
        }
        foreign.release();
        const std::string notSaved =
            "were not saved to " + (dir / "store.db").string() + " (the database is locked";
        EXPECT_EQ(log.countContaining(notSaved), lockGoesWhileClosing ? 0 : 1)
            << pacerun_test::dump(log);
        EXPECT_EQ(log.countContaining("works again"), lockGoesWhileClosing ? 1 : 0);
        EXPECT_EQ(log.countContaining("completes it"), 0) << pacerun_test::dump(log);

        auto reopened = SqliteStore::open(dir.path());
        EXPECT_EQ(reopened->getInt("before"), 1);
        if (lockGoesWhileClosing) {
            expectAllAwards(*reopened);
            EXPECT_EQ(reopened->getInt("unflushed"), 5);
        } else {
            EXPECT_FALSE(reopened->hasKey("points"));
        }
    }
}

// Each child reports through its exit status: 0 when all its checks held.
int waitForExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A read-only database opens to be read (the saved progress is played on) and every commit
// fails; a read-only folder cannot even be read in WAL mode (SQLite needs to create the log's
// index beside the file), so the run plays from defaults in memory. Either way the run's changes
// count as unsaved and the log says why, once.
TEST(SqliteStoreSaveFailure, AReadOnlyFileOrFolderKeepsTheRunInMemoryAndSaysSo) {
    struct Case {
        const char* name;
        const char* made;  // which path loses its write permission
        bool readable;     // the saved entries still load
        const char* said;  // the one line that says progress is not being saved
    };
    const Case cases[] = {
        {"read-only database", "store.db", true,
         "progress is not being saved to {db}: the database or its folder is read-only"},
        {"read-only folder", ".", false, "cannot open {db} (attempt to write a readonly database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        openWithOneEntry(dir.path()).reset();
        const fs::path made = dir / c.made;
        const fs::perms before = fs::status(made).permissions();
        fs::permissions(made,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        std::string said = c.said;
        said.replace(said.find("{db}"), 4, (dir / "store.db").string());
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (!pacerun_test::dropFileOverride()) _exit(2);
            engine::LogCapture log;
            auto store = SqliteStore::open(dir.path());
            const bool sqlite = dynamic_cast<SqliteStore*>(store.get()) != nullptr;
            if (sqlite != c.readable) _exit(3);
            if (store->getInt("before") != (c.readable ? 1 : 0)) _exit(4);
            for (int i = 1; i <= kAwards; ++i) award(*store, i);
            if (store->getInt("points") != kAwards) _exit(5);  // served from memory
            if (store->finishSaving(kSomeRetries)) _exit(6);
            if (store->unsavedCount() != 2u + 7u) _exit(7);
            if (store->unsavedReason().find("read") == std::string::npos) _exit(8);
            if (log.countContaining(said) != 1) _exit(9);
            store.reset();
            if (c.readable && log.countContaining("9 changes were not saved to") != 1) _exit(10);
            if (log.countContaining("completes it") != 0) _exit(11);
            _exit(0);
        }
        EXPECT_EQ(waitForExit(pid), 0);
        fs::permissions(made, before);
        auto reopened = SqliteStore::open(dir.path());
        EXPECT_EQ(reopened->getInt("before"), 1);
        EXPECT_FALSE(reopened->hasKey("points"));
    }
}

}  // namespace
