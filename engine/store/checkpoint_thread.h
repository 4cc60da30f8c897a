#pragma once
// The store's background thread. Main-thread commits are not synced (synchronous=NORMAL in WAL
// mode), which keeps them to tens of microseconds and already survives a killed process. This
// thread, on its own connection, makes them survive power loss too: shortly after a commit it
// runs a WAL checkpoint, which syncs the log, copies it into the database file and syncs that.
// On destruction it runs a final truncating checkpoint and joins.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <thread>

namespace engine {

class CheckpointThread {
public:
    // Commits arriving within this window share one sync; a commit is durable within about
    // this long plus the time of a checkpoint (one or two syncs).
    static constexpr std::chrono::milliseconds kGatherWindow{100};
    // Pause after a failed checkpoint before the next try.
    static constexpr std::chrono::milliseconds kRetryDelay{1000};

    explicit CheckpointThread(std::filesystem::path database);
    ~CheckpointThread();
    CheckpointThread(const CheckpointThread&) = delete;
    CheckpointThread& operator=(const CheckpointThread&) = delete;

    // A commit completed on the main connection; cheap, never waits for the disk.
    void committed();
    // How many of the committed() calls a completed checkpoint has covered so far.
    long durableCommits() const { return durable_.load(); }

private:
    void run(std::stop_token stop);

    std::filesystem::path database_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    long committed_ = 0;  // guarded by mutex_
    bool idle_ = false;   // guarded by mutex_: waiting for a first commit, so worth waking
    std::atomic<long> durable_{0};
    std::jthread thread_;  // last: starts once everything above exists
};

}  // namespace engine
