#include "engine/store/checkpoint_thread.h"

#include <sqlite3.h>

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/store/sqlite_handles.h"

namespace engine {
namespace {

// The checkpointer may wait for the main connection's short transactions.
constexpr int kBusyTimeoutMs = 1000;

sqlite::Connection openCheckpointConnection(const std::filesystem::path& database) {
    int rc = SQLITE_OK;
    std::string error;
    sqlite::Connection db = sqlite::openConnection(database, rc, error);
    if (!db) {
        log::error("Store: the background sync cannot open " + database.string() + " (" + error +
                   "); saved entries survive a crash but not a power loss until the game exits");
        return db;
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    sqlite3_wal_autocheckpoint(db.get(), 0);
    // The checkpoint's syncs follow this connection's setting: NORMAL syncs the log before
    // copying it and the database after.
    sqlite3_exec(db.get(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return db;
}

enum class Checkpoint { Complete, Partial, Failed };

// Complete when every committed frame of the log is in the synced database file. Partial when
// a commit running at the same time held some back: the next round copies them.
Checkpoint checkpoint(sqlite3* db, int mode, std::string& error) {
    int logFrames = 0;
    int copiedFrames = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, mode, &logFrames, &copiedFrames);
    if (rc != SQLITE_OK) {
        error = sqlite::errorText(db);
        return Checkpoint::Failed;
    }
    return copiedFrames < logFrames ? Checkpoint::Partial : Checkpoint::Complete;
}

}  // namespace

CheckpointThread::CheckpointThread(std::filesystem::path database)
    : database_(std::move(database)), thread_([this](std::stop_token stop) { run(stop); }) {}

CheckpointThread::~CheckpointThread() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
}

void CheckpointThread::committed() {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        ++committed_;
        wake = idle_;
        idle_ = false;
    }
    // Only an idle thread is woken; one gathering commits finds them when its window ends.
    if (wake) wake_.notify_one();
}

void CheckpointThread::run(std::stop_token stop) {
    sqlite::Connection db = openCheckpointConnection(database_);
    if (!db) return;

    bool failing = false;
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        idle_ = committed_ == durable_.load();
        if (!wake_.wait(lock, stop, [&] { return committed_ > durable_.load(); })) break;
        idle_ = false;
        // Gather the commits of the next moments into one sync (a stop cuts this short).
        wake_.wait_for(lock, stop, kGatherWindow, [] { return false; });
        const long target = committed_;
        lock.unlock();
        std::string error;
        const Checkpoint result = checkpoint(db.get(), SQLITE_CHECKPOINT_PASSIVE, error);
        lock.lock();
        if (result == Checkpoint::Complete) durable_ = target;
        if (result != Checkpoint::Failed) {
            if (failing) {
                log::info("Store: background sync of " + database_.string() + " works again");
            }
            failing = false;
            continue;
        }
        if (!failing) {
            log::warning("Store: background sync of " + database_.string() + " failed (" + error +
                         "); retrying");
        }
        failing = true;
        wake_.wait_for(lock, stop, kRetryDelay, [] { return false; });
    }
    // Shutting down: the main connection is idle, so copy everything and empty the log.
    const long target = committed_;
    lock.unlock();
    std::string error;
    if (checkpoint(db.get(), SQLITE_CHECKPOINT_TRUNCATE, error) == Checkpoint::Complete) {
        durable_ = target;
    } else {
        log::warning("Store: final sync of " + database_.string() + " did not finish (" +
                     (error.empty() ? std::string("database busy") : error) +
                     "); closing the database completes it");
    }
}

}  // namespace engine
