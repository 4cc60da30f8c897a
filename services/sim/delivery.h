#pragma once
// When and on which thread a simulator's callbacks reach the game. A simulator schedules a call
// some seconds of game time ahead (its latency); once the world's game time has passed that
// point, pump() hands the call on: to the engine's main-thread queue (it runs right after the
// platform events of the next frame), or to the simulators' worker thread, for the callbacks a
// real SDK may deliver on a thread of its own. Calls due together keep their scheduling order.
//
// The clock is the world's scaled game time as of the last pump: a time scale of 0 holds every
// pending callback back, as it holds the game's own waits.
//
// schedule(), now() and onWorkerThread() are safe from any thread; pump() and shutdown() belong
// to the main thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/main_thread_queue.h"

namespace services::sim {

enum class CallbackThread { Main, Worker };

class Delivery {
public:
    explicit Delivery(engine::MainThreadPoster post);
    ~Delivery();
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

    // Game seconds, as of the last pump.
    double now() const { return now_.load(); }
    // `call` is handed on at the first pump at or after now() + delaySeconds (never sooner than
    // the next pump, so no callback runs inside the call that caused it).
    void schedule(double delaySeconds, CallbackThread thread, std::function<void()> call);

    // Main thread, once a frame: advances the clock and hands on what is due.
    void pump(double gameTime);
    // Lets the worker finish what it was given, then stops it; later calls are dropped.
    void shutdown();

    bool onWorkerThread() const;
    std::size_t pendingCount() const;
    // Blocks until the worker has run everything handed to it so far (tests that step frames
    // faster than real time use it to stay deterministic).
    void waitUntilWorkerIdle();

private:
    struct Item {
        double due;
        std::uint64_t order;
        CallbackThread thread;
        std::function<void()> call;
    };
    void startWorkerLocked();
    void workerLoop();

    engine::MainThreadPoster post_;
    std::atomic<double> now_{0.0};
    mutable std::mutex mutex_;
    std::vector<Item> items_;  // sorted by due time, then order
    std::uint64_t nextOrder_ = 0;
    bool stopped_ = false;

    // The worker thread and what it was handed.
    std::condition_variable workAvailable_;
    std::condition_variable workerIdle_;
    std::deque<std::function<void()>> work_;
    bool workerBusy_ = false;
    std::thread worker_;
    std::atomic<std::thread::id> workerId_{};
};

}  // namespace services::sim
