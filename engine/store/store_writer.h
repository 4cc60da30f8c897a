#pragma once
// The store's own thread for commits. The main thread hands it the entries changed since the
// last handoff and never waits on SQLite or the disk; the thread commits them on the store's
// connection (one transaction holding everything handed over since its last one) and tells the
// checkpointer (checkpoint_thread.h), which syncs them to storage shortly after.
//
// A commit that fails (another program holds a write lock on the database, the file or its
// folder is read-only, the disk is full) keeps its changes in memory; they are tried again,
// together with what came since, after a pause that doubles from kFirstRetry to kLongestRetry.
// The first failure logs one warning saying progress is not being saved and why; the first
// commit that works after it logs one line saying so.
//
// The handoff is bounded: changes waiting for the thread are merged by key (the newer value
// wins), so they never outgrow the set of keys the game writes, and the main thread holds the
// mutex only to put its batch in (a swap when the thread has taken the previous one).
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <thread>

#include "engine/core/key_value_store.h"
#include "engine/store/checkpoint_thread.h"
#include "engine/store/sqlite_handles.h"
#include "engine/store/store_database.h"

namespace engine {

class StoreWriter {
public:
    static constexpr std::chrono::milliseconds kFirstRetry{50};
    static constexpr std::chrono::milliseconds kLongestRetry{2000};

    StoreWriter(std::filesystem::path path, sqlite::StoreDatabase database);
    // Stops the thread (a commit under way finishes first) and the checkpointer, then closes
    // the database. Changes not committed by then are not saved: waitUntilSaved() comes first.
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Main thread: hands over a batch of changes; never waits for the disk.
    void submit(StoreChanges changes);
    // Waits up to `limit` until everything handed over so far is committed, retrying a failing
    // commit without its pause meanwhile; true when nothing is left unsaved.
    bool waitUntilSaved(std::chrono::milliseconds limit);

    // Changed entries not in the database yet: handed over and waiting, or failing to save.
    std::size_t unsavedCount() const;
    // Why the latest commit failed; empty when it worked.
    std::string problem() const;
    // Handoffs whose changes are all committed (the first n submit() calls).
    long savedHandoffs() const;
    // Transactions committed so far.
    long commitCount() const;
    // Commits that reached storage through a background checkpoint.
    long durableCommits() const { return checkpoints_->durableCommits(); }
    // The store's connection and the checkpointer's, as read back when they opened.
    const sqlite::ConnectionSettings& settings() const { return settings_; }
    const sqlite::ConnectionSettings& checkpointSettings() const {
        return checkpoints_->settings();
    }

private:
    using Clock = std::chrono::steady_clock;

    void run(std::stop_token stop);
    // One transaction of `batch_`; false (rolled back) with error set on failure. Entries that
    // can never be saved (an oversized value) are skipped and put in `skipped`.
    bool write(std::string& error, int& code, std::set<std::string, std::less<>>& skipped);
    // After a commit of batch_ that worked (true: it failed before) or failed (true: the first
    // failure in a row); under the mutex.
    bool committed(const std::set<std::string, std::less<>>& skipped);
    bool failed(const std::string& error, int code);

    std::filesystem::path path_;
    sqlite::StoreDatabase db_;  // used by the thread only once it runs
    sqlite::ConnectionSettings settings_;
    std::unique_ptr<CheckpointThread> checkpoints_;
    long logFrames_ = 0;  // the thread's: frames in the log after its latest commit (WAL hook)

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;   // the thread: changes arrived, or someone waits
    std::condition_variable_any saved_;  // waiters: a commit worked
    StoreChanges incoming_;              // guarded: handed over, not yet taken by the thread
    // The thread's batch: taken from incoming_, committing or failing. Changed under the mutex
    // only, so the main thread may read it there while the thread reads it unlocked.
    StoreChanges batch_;
    std::set<std::string, std::less<>> unsaveable_;  // guarded: keys skipped by every commit
    long submitted_ = 0;                             // guarded: submit() calls
    long savedHandoffs_ = 0;                         // guarded
    long commits_ = 0;                               // guarded
    int waiters_ = 0;                                // guarded: waitUntilSaved() calls waiting
    bool idle_ = false;                              // guarded: the thread waits for changes
    std::string problem_;                            // guarded
    std::jthread thread_;                            // last: starts once everything above exists
};

}  // namespace engine
