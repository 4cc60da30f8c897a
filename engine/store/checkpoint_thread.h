#pragma once
// The store's sync thread. Commits (made on the store's writing thread, store_writer.h) are not
// synced (synchronous=NORMAL in WAL mode), which keeps them to tens of microseconds and already
// survives a killed process. This thread, on its own connection, makes them survive power loss
// too: shortly after a commit it runs a WAL checkpoint, which syncs the log, copies it into the
// database file and syncs that.
//
// It also keeps the log short. A passive checkpoint never holds the writing connection back, but
// the log only starts over when a commit finds every frame of it already copied, which commits
// coming back to back (a run faster than real time) never do: the log then grows without end.
// So once a commit leaves the log at `restartFrames`, the thread copies it at once in passive
// passes until only a handful of frames are left, then runs a restarting checkpoint, which
// holds the next commit (on the writing thread, never the game's) back while it syncs that
// handful; the commit after it writes the log from its start again. In real-time play a passive
// checkpoint finishes between two commits and the log starts over on its own, long before it
// gets this far.
//
// On destruction it runs a final truncating checkpoint and joins; when that cannot finish (another
// program holds the database) and commits are not in the database file yet, a warning says they
// wait in the write-ahead log, which the next start reads.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <thread>

#include "engine/store/sqlite_handles.h"

namespace engine {

class CheckpointThread {
public:
    // Commits arriving within this window share one sync; a commit is durable within about
    // this long plus the time of a checkpoint (one or two syncs).
    static constexpr std::chrono::milliseconds kGatherWindow{100};
    // Pause after a failed checkpoint before the next try.
    static constexpr std::chrono::milliseconds kRetryDelay{1000};

    // `restartFrames`: the log's length (in frames) at which it is made to start over.
    CheckpointThread(std::filesystem::path database, long restartFrames);
    ~CheckpointThread();
    CheckpointThread(const CheckpointThread&) = delete;
    CheckpointThread& operator=(const CheckpointThread&) = delete;

    // A commit completed on the writing connection, leaving `logFrames` frames in the log; cheap,
    // never waits for the disk.
    void committed(long logFrames);
    // How many of the committed() calls a completed checkpoint has covered so far.
    long durableCommits() const { return durable_.load(); }
    // The thread's connection as read back when it opened (empty when it could not open); the
    // checkpoints' syncs follow its synchronous setting.
    const sqlite::ConnectionSettings& settings() const { return settings_; }

private:
    void run(std::stop_token stop);

    std::filesystem::path database_;
    long restartFrames_;
    sqlite::Connection db_;  // opened here, then used by the thread only
    sqlite::ConnectionSettings settings_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    long committed_ = 0;       // guarded by mutex_
    bool idle_ = false;        // guarded by mutex_: waiting for a first commit, so worth waking
    bool restartLog_ = false;  // guarded by mutex_: the log reached restartFrames_
    std::atomic<long> durable_{0};
    std::atomic<long> logFrames_{0};  // the log's length after the latest commit
    std::jthread thread_;             // last: starts once everything above exists
};

}  // namespace engine
