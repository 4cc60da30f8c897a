/*
 * Puts SqliteStore through failures with real files and real processes: damaged databases,
 * set-aside names already in use, a killed writer, a second process on the same folder and a file
 * size limit. The damage tests write a bad store.db, open the folder and compare what was moved
 * aside with the bytes read beforehand. The process tests fork a child that opens its own store
 * and reports a failed check through its exit status, because a test assertion in the child would
 * not reach the parent. Before checking saved values, the parent waits for the child to end, since
 * a live store keeps the folder locked.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/set_aside.h"
#include "engine/store/sqlite_store.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::KeyValueStore;
using engine::SqliteStore;
using pacerun_test::TempDir;
namespace fs = std::filesystem;

// Binary mode keeps the bytes exact for the comparisons. A file that cannot be opened reads as an
// empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before a store opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Opening falls back to an in-memory store when the folder cannot be used, so a non-null result
// does not prove that anything is saved; the concrete type does.
bool isSqlite(const std::unique_ptr<KeyValueStore>& store) {
    return dynamic_cast<SqliteStore*>(store.get()) != nullptr;
}

// Databases moved aside in the folder (not their companion files), oldest name first.
std::vector<fs::path> setAsideDatabases(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& item : fs::directory_iterator(dir)) {
        const std::string name = item.path().filename().string();
        // Companions carry the same prefix as their database, so without this test a database
        // moved together with its log would count twice.
        const bool companion =
            name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
        if (name.starts_with("store.db.corrupt-") && !companion) found.push_back(item.path());
    }
    // Directory iteration has no specified order.
    std::sort(found.begin(), found.end());
    return found;
}

// Counts over the whole capture so far, so a second call that gives the same number shows that
// nothing in between logged an error.
int errorCount(const engine::LogCapture& log) {
    const auto lines = log.lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const auto& line) {
        return line.level == engine::LogLevel::Error;
    }));
}

// A closed store holding many entries, so its table spans several pages.
void writeValidStore(const fs::path& dir) {
    // Closing the store on return commits the entries, so callers can edit the file straight away.
    // The values alone take 300 * 100 = 30000 bytes, more than seven pages of 4096.
    auto store = SqliteStore::open(dir);
    for (int i = 0; i < 300; ++i) {
        store->setString("entry." + std::to_string(i),
                         std::string(100, static_cast<char>('a' + i % 26)));
    }
    // Differs from the default of 1 that the test asks for, so a value read from the damaged file
    // would show.
    store->setInt("level", 9);
}

// One way to make a folder's store.db unreadable; the name labels failures in the test's trace.
struct Damage {
    const char* name;
    std::function<void(const fs::path& dir)> apply;
};

const std::vector<Damage>& damages() {
    static const std::vector<Damage> all = {
        {"not a database, with a stray log",
         [](const fs::path& dir) {
             std::string text;
             for (int i = 0; i < 200; ++i) text += "this is not a database ";
             writeFile(dir / "store.db", text);
             // Gives the test a log to follow, which must move aside along with its database.
             writeFile(dir / "store.db-wal", "stray log bytes");
         }},
        {"damaged table page",
         [](const fs::path& dir) {
             writeValidStore(dir);
             std::string bytes = readFile(dir / "store.db");
             // A failed ASSERT here returns from this lambda only, not from the test that called
             // it.
             ASSERT_GT(bytes.size(), 3u * 4096);
             // Overwrites the second page, bytes 4096 to 8191. The first page with the file header
             // stays whole, so the file still looks like a database until its content is read.
             std::fill(bytes.begin() + 4096, bytes.begin() + 2 * 4096, '\xa5');
             writeFile(dir / "store.db", bytes);
         }},
        {"unreadable table definition",
         [](const fs::path& dir) {
             writeValidStore(dir);
             std::string bytes = readFile(dir / "store.db");
             // SQLite keeps the table's SQL text inside the file. The replacement has the same 11
             // characters, so no offset moves and only the definition becomes invalid.
             const auto at = bytes.find("PRIMARY KEY");
             ASSERT_NE(at, std::string::npos);
             bytes.replace(at, 11, "PRIMARY KEX");
             writeFile(dir / "store.db", bytes);
         }},
        {"truncated file",
         [](const fs::path& dir) {
             writeValidStore(dir);
             // Cuts the file to 8292 bytes: two whole pages and 100 bytes of a third.
             fs::resize_file(dir / "store.db", 2 * 4096 + 100);
         }},
    };
    return all;
}

TEST(SqliteStoreRecovery, UnreadableDatabaseIsMovedAsideAndDefaultsAreServed) {
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.name);
        TempDir dir;
        damage.apply(dir.path());
        // Read before the store opens, because opening moves the file away.
        const std::string original = readFile(dir / "store.db");
        const bool hadLog = fs::exists(dir / "store.db-wal");
        const std::string originalLog = hadLog ? readFile(dir / "store.db-wal") : "";

        engine::LogCapture log;
        auto store = SqliteStore::open(dir.path());
        ASSERT_TRUE(isSqlite(store)) << "a fresh database should replace the unreadable one";
        EXPECT_FALSE(store->hasKey("level"));
        EXPECT_EQ(store->getInt("level", 1), 1);

        const std::vector<fs::path> aside = setAsideDatabases(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), original);
        if (hadLog) {
            // The log keeps its link to the database by taking the same new name plus its suffix.
            EXPECT_EQ(readFile(aside[0].string() + "-wal"), originalLog);
        }
        EXPECT_EQ(
            log.countContaining("Store: " + (dir / "store.db").string() + " cannot be read ("), 1);
        EXPECT_EQ(log.countContaining("; moved it aside to " + aside[0].string() +
                                      " and starting from defaults"),
                  1);
        EXPECT_EQ(errorCount(log), 1);

        // The fresh store saves again, and the next start finds nothing to set aside.
        store->setInt("level", 4);
        // Closes the store first, which commits the new level before the folder is opened again.
        store.reset();
        auto reopened = SqliteStore::open(dir.path());
        EXPECT_EQ(reopened->getInt("level"), 4);
        EXPECT_EQ(setAsideDatabases(dir.path()).size(), 1u);
        EXPECT_EQ(errorCount(log), 1);
    }
}

TEST(SqliteStoreRecovery, EverySetAsideKeepsItsOwnFile) {
    TempDir dir;
    // 8192 equal letters are no database, so the open moves them aside and puts a fresh store.db
    // in place, which the next write then replaces with different bytes.
    writeFile(dir / "store.db", std::string(8192, 'A'));
    SqliteStore::open(dir.path()).reset();
    writeFile(dir / "store.db", std::string(8192, 'B'));  // broken again, maybe in the same second
    SqliteStore::open(dir.path()).reset();
    const std::vector<fs::path> aside = setAsideDatabases(dir.path());
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents = {readFile(aside[0]), readFile(aside[1])};
    // Sorted by content, so the test does not depend on which of the two names sorts first.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents[0], std::string(8192, 'A'));
    EXPECT_EQ(contents[1], std::string(8192, 'B'));
}

// A set-aside never replaces an earlier one: the time's name taken, and the next number taken by
// a companion file alone, the database and its log move to the first number free of both.
TEST(SqliteStoreRecovery, SetAsideSkipsNamesAlreadyTaken) {
    TempDir dir;
    const std::time_t when = 1767225600;  // a fixed moment, so the name is known beforehand
    std::tm local{};
    // The name uses local time, so the expected stamp has to be built in the same time zone.
    localtime_r(&when, &local);
    char stamp[32];
    ASSERT_GT(std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local), 0u);
    const std::string stem = (dir / "store.db").string() + ".corrupt-" + stamp;
    writeFile(stem, "earlier database");
    // The name ending in -2 is itself free, but moving a database there would pair it with this
    // unrelated log. Both files must therefore go on to -3.
    writeFile(stem + "-2-wal", "earlier log");
    writeFile(dir / "store.db", "broken database");
    writeFile(dir / "store.db-wal", "broken log");

    std::string error;
    const std::optional<fs::path> aside = engine::setAsideDatabase(dir / "store.db", error, when);
    ASSERT_TRUE(aside) << error;
    EXPECT_EQ(aside->string(), stem + "-3");
    EXPECT_EQ(readFile(*aside), "broken database");
    EXPECT_EQ(readFile(stem + "-3-wal"), "broken log");
    EXPECT_EQ(readFile(stem), "earlier database");
    EXPECT_EQ(readFile(stem + "-2-wal"), "earlier log");
    EXPECT_FALSE(fs::exists(stem + "-2"));
    // Moved, not copied: a leftover database or log would be picked up by the next open.
    EXPECT_FALSE(fs::exists(dir / "store.db"));
    EXPECT_FALSE(fs::exists(dir / "store.db-wal"));
}

// Each child reports through its exit status: 0 when all its checks held.
int waitForExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal maps above the small codes the children use: SIGKILL is 9, so it gives
    // 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The store commits on its own thread: a handoff is safe from a kill once the store counts it
// saved. The child reports that count after every handoff (handoff i sets the counter to i).
TEST(SqliteStoreRecovery, KilledProcessKeepsEveryCompletedCommit) {
    for (const bool viaFlush : {true, false}) {
        SCOPED_TRACE(viaFlush ? "handed over by flush" : "handed over at the end of a frame");
        TempDir dir;
        int reports[2];
        // Created before the fork so that both processes hold its ends.
        ASSERT_EQ(pipe(reports), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(reports[0]);
            // Opened after the fork, because a forked child inherits only the calling thread and
            // would lack the store's saving thread.
            auto store = SqliteStore::open(dir.path());
            auto* sqlite = dynamic_cast<SqliteStore*>(store.get());
            // _exit ends the child without running the inherited test framework's cleanup or
            // flushing its buffers a second time.
            if (!sqlite) _exit(2);
            for (std::int32_t i = 1;; ++i) {
                store->setInt("counter", i);
                // Tied to the counter, so a commit that landed only in part would show as a
                // mismatch after reopening.
                store->setFloat("half", static_cast<float>(i) * 0.5f);
                viaFlush ? store->flush() : store->endFrame();
                // Saving runs behind the handoffs, so this count may be lower than i; only
                // handoffs up to it are promised to survive.
                const auto saved = static_cast<std::int32_t>(sqlite->savedHandoffCount());
                if (write(reports[1], &saved, sizeof saved) != sizeof saved) _exit(3);
            }
        }
        // While the parent held a write end, the reads after the kill would block instead of
        // reaching the end of the pipe.
        close(reports[1]);
        std::int32_t last = 0;
        std::int32_t next = 0;
        while (last < 200 && read(reports[0], &next, sizeof next) == sizeof next) last = next;
        // The child's loop has no normal end, so the kill lands at an arbitrary point of its
        // saving.
        kill(pid, SIGKILL);
        EXPECT_EQ(waitForExit(pid), 128 + SIGKILL);
        while (read(reports[0], &next, sizeof next) == sizeof next) last = next;
        close(reports[0]);
        // The pipe has been drained, so last is the final count the child reported. A value below
        // 200 means the child stopped by itself before the kill.
        ASSERT_GE(last, 200);

        auto store = SqliteStore::open(dir.path());
        ASSERT_TRUE(isSqlite(store));
        const std::int32_t counter = store->getInt("counter");
        EXPECT_GE(counter, last);  // handoffs after the last report may or may not have landed
        EXPECT_EQ(store->getFloat("half"), static_cast<float>(counter) * 0.5f)
            << "the entries of one commit land together";
    }
}

TEST(SqliteStoreRecovery, SecondProcessGetsAClearErrorAndTheFirstKeepsSaving) {
    TempDir dir;
    // The ready pipe tells the parent that the child owns the folder; the proceed pipe holds the
    // child there until the parent has finished its own attempt.
    int ready[2];
    int proceed[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(proceed), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto store = SqliteStore::open(dir.path());
        if (!isSqlite(store)) _exit(2);
        store->setInt("owner", 1);
        store->flush();
        char signal = 'r';
        if (write(ready[1], &signal, 1) != 1 || read(proceed[0], &signal, 1) != 1) _exit(3);
        store->setInt("after", 2);
        store->flush();
        if (store->getInt("owner") != 1) _exit(4);
        // _exit runs no destructors, so the store has to be closed explicitly.
        store.reset();
        _exit(0);
    }
    char signal = 0;
    // Blocks until the child has opened the store, so the open below is sure to be the second one.
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    {
        engine::LogCapture log;
        auto second = SqliteStore::open(dir.path());
        EXPECT_FALSE(isSqlite(second));
        EXPECT_EQ(log.countContaining("Store: the data folder " + dir.path().string() +
                                      " is in use by another process (" +
                                      (dir / "store.lock").string() + " is locked)"),
                  1);
        EXPECT_EQ(log.countContaining("nothing will be saved"), 1);
        // The game goes on with an in-memory store, which counts what it changes as unsaved.
        second->setInt("owner", 99);
        second->flush();
        EXPECT_EQ(second->getInt("owner"), 99);
        // A zero wait is enough, as a store in memory can never finish saving. One key was
        // changed, so one entry counts as unsaved.
        EXPECT_FALSE(second->finishSaving(std::chrono::milliseconds(0)));
        EXPECT_EQ(second->unsavedCount(), 1u);
        EXPECT_NE(second->unsavedReason().find("in use by another process"), std::string::npos);
    }
    ASSERT_EQ(write(proceed[1], &signal, 1), 1);
    EXPECT_EQ(waitForExit(pid), 0);
    for (int fd : {ready[0], ready[1], proceed[0], proceed[1]}) close(fd);

    auto reopened = SqliteStore::open(dir.path());
    ASSERT_TRUE(isSqlite(reopened));
    // Still the child's 1; the 99 set by the second store never reached the file.
    EXPECT_EQ(reopened->getInt("owner"), 1);
    EXPECT_EQ(reopened->getInt("after"), 2);
}

TEST(SqliteStoreRecovery, FailedCommitIsKeptAndSavedWithTheNextOne) {
    TempDir dir;
    const std::string database = (dir / "store.db").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A file size limit makes the disk look full for this child only.
        signal(SIGXFSZ, SIG_IGN);
        engine::LogCapture log;
        auto store = SqliteStore::open(dir.path());
        auto* sqlite = dynamic_cast<SqliteStore*>(store.get());
        if (!sqlite) _exit(2);
        store->setInt("before", 1);
        // Gets a first commit onto disk before the limit, so the later failures hit a store that
        // was working.
        if (!store->finishSaving(std::chrono::seconds(10))) _exit(3);
        rlimit normal{};
        getrlimit(RLIMIT_FSIZE, &normal);
        rlimit tight = normal;
        // Only the soft limit drops, so the child may raise it again later. It holds for the whole
        // process, the store's saving thread included. With SIGXFSZ ignored, a write past 256 KiB
        // fails with an error instead of ending the process.
        tight.rlim_cur = 256 * 1024;
        if (setrlimit(RLIMIT_FSIZE, &tight) != 0) _exit(3);

        // One MiB, four times the limit, so this commit cannot fit.
        store->setString("big", std::string(1 << 20, 'b'));
        if (store->finishSaving(std::chrono::milliseconds(300))) _exit(4);
        // The count is of entries: big alone gives 1, and changing before as well gives 2.
        if (sqlite->unsavedCount() != 1) _exit(9);
        store->setInt("before", 2);
        // Still failing: kept, and no second warning.
        if (store->finishSaving(std::chrono::milliseconds(300))) _exit(5);
        if (sqlite->unsavedCount() != 2) _exit(5);
        if (log.countContaining("Store: progress is not being saved to " + database + ": ") != 1)
            _exit(6);

        // From here writes succeed again; the next save must carry the two entries kept so far
        // along with the new one.
        setrlimit(RLIMIT_FSIZE, &normal);
        store->setInt("after", 3);
        if (!store->finishSaving(std::chrono::seconds(10))) _exit(7);
        if (sqlite->unsavedCount() != 0) _exit(7);
        if (!log.contains("Store: saving to " + database + " works again")) _exit(8);
        store.reset();
        _exit(0);
    }
    ASSERT_EQ(waitForExit(pid), 0);
    auto store = SqliteStore::open(dir.path());
    EXPECT_EQ(store->getString("big").size(), 1u << 20);
    // The value set while saving was failing, not the 1 committed before it.
    EXPECT_EQ(store->getInt("before"), 2);
    EXPECT_EQ(store->getInt("after"), 3);
}

}  // namespace
