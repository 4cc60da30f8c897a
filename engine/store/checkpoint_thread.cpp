#include "engine/store/checkpoint_thread.h"

#include <sqlite3.h>

#include <string>
#include <thread>
#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace {

// The checkpointer waits for the writing connection's short transactions, looking again often:
// commits may come back to back with only brief gaps between them. It gives up after about a
// second (the next long log asks again).
constexpr std::chrono::microseconds kBusyPoll{50};
constexpr int kBusyPolls = 20000;

// Passes a long log gets at most without holding commits back before the restarting one, and
// the part left uncopied after a pass (frames committed during it) that is small enough to stop
// at.
constexpr int kCatchUpPasses = 6;
constexpr long kSmallTailFrames = 32;

int waitForMainConnection(void* /*unused*/, int polls) {
    if (polls >= kBusyPolls) return 0;
    std::this_thread::sleep_for(kBusyPoll);
    return 1;
}

// At shutdown the writing connection is idle, so only another program can hold the database
// busy; the final checkpoint waits for it only briefly (the log keeps what it would copy).
constexpr int kFinalBusyPolls = 2000;

int waitBrieflyForAnotherProgram(void* /*unused*/, int polls) {
    if (polls >= kFinalBusyPolls) return 0;
    std::this_thread::sleep_for(kBusyPoll);
    return 1;
}

sqlite::Connection openCheckpointConnection(const std::filesystem::path& database) {
    int rc = SQLITE_OK;
    std::string error;
    sqlite::Connection db = sqlite::openConnection(database, rc, error);
    if (!db) {
        log::error("Store: the background sync cannot open " + database.string() + " (" + error +
                   "); saved entries survive a crash, but nothing syncs them against a power loss "
                   "while the game runs");
        return db;
    }
    sqlite3_busy_handler(db.get(), &waitForMainConnection, nullptr);
    sqlite3_wal_autocheckpoint(db.get(), 0);
    // The checkpoint's syncs follow this connection's setting: NORMAL syncs the log before
    // copying it and the database after.
    sqlite3_exec(db.get(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return db;
}

enum class Checkpoint { Complete, Partial, Failed };

struct Pass {
    Checkpoint result;
    long copiedFrames;  // frames of the log now in the database file
};

// Complete when every committed frame of the log is in the synced database file. Partial when
// a commit running at the same time held some back or kept the checkpoint from starting (even a
// passive one is busy when it reads the log's index while a commit updates it): the next round
// copies them.
Pass checkpoint(sqlite3* db, int mode, std::string& error) {
    int logFrames = 0;
    int copiedFrames = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, mode, &logFrames, &copiedFrames);
    if ((rc & 0xff) == SQLITE_BUSY) return {Checkpoint::Partial, 0};
    if (rc != SQLITE_OK) {
        error = sqlite::errorText(db);
        return {Checkpoint::Failed, 0};
    }
    return {copiedFrames < logFrames ? Checkpoint::Partial : Checkpoint::Complete, copiedFrames};
}

// Copies and syncs without holding commits back while that shortens what is left (the frames
// committed during the last pass), down to a handful; the restarting pass then holds the next
// commit only while it syncs what is left. Commits arriving as fast as a pass syncs end the
// catching up early, since the log would only grow meanwhile.
Checkpoint restartLog(sqlite3* db, const std::atomic<long>& logFrames, std::string& error) {
    Pass pass = checkpoint(db, SQLITE_CHECKPOINT_PASSIVE, error);
    long left = logFrames.load() - pass.copiedFrames;
    for (int i = 1;
         i < kCatchUpPasses && pass.result != Checkpoint::Failed && left > kSmallTailFrames; ++i) {
        pass = checkpoint(db, SQLITE_CHECKPOINT_PASSIVE, error);
        const long nowLeft = logFrames.load() - pass.copiedFrames;
        if (nowLeft * 4 > left * 3) break;
        left = nowLeft;
    }
    if (pass.result == Checkpoint::Failed) return Checkpoint::Failed;
    return checkpoint(db, SQLITE_CHECKPOINT_RESTART, error).result;
}

}  // namespace

CheckpointThread::CheckpointThread(std::filesystem::path database, long restartFrames)
    : database_(std::move(database)),
      restartFrames_(restartFrames),
      db_(openCheckpointConnection(database_)),
      settings_(sqlite::readSettings(db_.get())),
      thread_([this](std::stop_token stop) { run(stop); }) {}

CheckpointThread::~CheckpointThread() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
}

void CheckpointThread::committed(long logFrames) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        ++committed_;
        logFrames_ = logFrames;
        const bool longLog = logFrames >= restartFrames_ && !restartLog_;
        if (longLog) restartLog_ = true;
        // An idle thread is woken, and one gathering commits when the log is long; otherwise
        // it finds the commits when its window ends.
        wake = idle_ || longLog;
        idle_ = false;
    }
    if (wake) wake_.notify_one();
}

void CheckpointThread::run(std::stop_token stop) {
    sqlite3* db = db_.get();
    if (!db) return;

    bool failing = false;
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        idle_ = committed_ == durable_.load();
        if (!wake_.wait(lock, stop, [&] { return committed_ > durable_.load() || restartLog_; }))
            break;
        idle_ = false;
        // Gather the commits of the next moments into one sync (a stop or a long log cuts this
        // short).
        wake_.wait_for(lock, stop, kGatherWindow, [&] { return restartLog_; });
        const long target = committed_;
        const bool restart = restartLog_;
        lock.unlock();
        std::string error;
        const Checkpoint result = restart ? restartLog(db, logFrames_, error)
                                          : checkpoint(db, SQLITE_CHECKPOINT_PASSIVE, error).result;
        lock.lock();
        // Commits that asked for a restart while this one ran are served by it; one that
        // could not finish is asked for again by the next commit.
        if (restart) restartLog_ = false;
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
    // Shutting down: the writing connection is idle, so copy everything and empty the log.
    const long target = committed_;
    lock.unlock();
    sqlite3_busy_handler(db, &waitBrieflyForAnotherProgram, nullptr);
    std::string error;
    if (checkpoint(db, SQLITE_CHECKPOINT_TRUNCATE, error).result == Checkpoint::Complete) {
        durable_ = target;
    } else if (durable_.load() < target) {
        // The commits are in the write-ahead log, which survives; the next start reads it.
        log::warning("Store: final sync of " + database_.string() + " did not finish (" +
                     (error.empty() ? std::string("database busy") : error) +
                     "); the latest saved changes are in its write-ahead log, which the next "
                     "start reads");
    }
}

}  // namespace engine
