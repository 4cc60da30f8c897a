/*
 * Checks the queue that holds simulated callbacks until game time reaches them. pump() hands due
 * calls either to the main-thread queue, where they wait for drain(), or to a worker thread, and
 * shutdown() drops the rest.
 */
#include "services/sim/delivery.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/core/main_thread_queue.h"

namespace {

using services::sim::CallbackThread;
using services::sim::Delivery;

TEST(Delivery, CallsAreHandedOnWhenGameTimePassesTheirDueTimeInSchedulingOrder) {
    engine::MainThreadQueue queue;
    Delivery delivery(queue.poster());
    std::vector<std::string> journal;
    delivery.schedule(1.0, CallbackThread::Main, [&] { journal.push_back("b at 1"); });
    delivery.schedule(0.5, CallbackThread::Main, [&] { journal.push_back("a at 0.5"); });
    delivery.schedule(1.0, CallbackThread::Main, [&] { journal.push_back("c at 1"); });
    delivery.pump(0.4);
    queue.drain();
    EXPECT_TRUE(journal.empty());
    delivery.pump(0.4);  // game time stood still (a time scale of 0): nothing more is due
    queue.drain();
    EXPECT_TRUE(journal.empty());
    // All three are due now. The earlier time goes first although it was scheduled second; the two
    // calls at 1.0 keep the order in which they were scheduled.
    delivery.pump(1.0);
    EXPECT_TRUE(journal.empty());  // posted, not run: they run when the main thread drains
    queue.drain();
    EXPECT_EQ(journal, (std::vector<std::string>{"a at 0.5", "b at 1", "c at 1"}));
}

TEST(Delivery, WorkerCallsRunOnAnotherThreadAndShutdownDropsWhatIsNotDue) {
    engine::MainThreadQueue queue;
    Delivery delivery(queue.poster());
    std::atomic<bool> ran{false};
    std::atomic<bool> onWorker{false};
    std::atomic<bool> late{false};
    const std::thread::id main = std::this_thread::get_id();
    delivery.schedule(0, CallbackThread::Worker, [&] {
        // Stored before `ran`, so once the main thread sees `ran` it also sees the final value of
        // `onWorker`.
        onWorker.store(std::this_thread::get_id() != main && delivery.onWorkerThread());
        ran.store(true);
    });
    delivery.schedule(10, CallbackThread::Worker, [&] { late.store(true); });
    delivery.pump(0);
    while (!ran.load()) std::this_thread::yield();
    EXPECT_TRUE(onWorker.load());
    EXPECT_FALSE(delivery.onWorkerThread());
    delivery.shutdown();
    // Time 20 is past the due time of 10, so the call would run now if shutdown() had kept it.
    delivery.pump(20);
    EXPECT_FALSE(late.load());
    EXPECT_EQ(delivery.pendingCount(), 0u);
}

}  // namespace
