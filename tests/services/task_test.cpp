/*
 * Checks the task type on its own, by ending tasks by hand through a TaskSource instead of running
 * a simulator. The tests cover when and on which thread continuations run, how the end states
 * differ, and how long a task keeps its continuations alive. Attaching a continuation returns a
 * further task, whose own end state tells whether the continuation succeeded, threw or could not
 * be delivered.
 */
#include "services/task.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/main_thread_queue.h"

namespace {

using services::Done;
using services::Task;
using services::TaskSource;
using services::TaskStatus;

TEST(Task, ContinuationsRunOnceWhenTheTaskEndsAndAtOnceWhenItHasEnded) {
    TaskSource<int> source;
    std::vector<std::string> journal;
    source.task().continueWith([&](const Task<int>& t) {
        journal.push_back("first " + std::to_string(t.result().value_or(-1)));
    });
    EXPECT_TRUE(journal.empty());
    // The waiting continuation runs inside this call, before it returns.
    EXPECT_TRUE(source.setResult(5));
    EXPECT_FALSE(source.setFault("late"));  // a task ends once
    // Had the late fault replaced the result, this continuation would note "second -1" through
    // value_or instead of "second 5".
    source.task().continueWith([&](const Task<int>& t) {
        journal.push_back("second " + std::to_string(t.result().value_or(-1)));
    });
    EXPECT_EQ(journal, (std::vector<std::string>{"first 5", "second 5"}));
    EXPECT_EQ(source.task().status(), TaskStatus::Completed);
}

TEST(Task, EndStatesAreToldApart) {
    TaskSource<Done> faulted;
    faulted.setFault("server said 500");
    EXPECT_TRUE(faulted.task().isFaulted());
    EXPECT_EQ(faulted.task().fault(), "server said 500");
    EXPECT_FALSE(faulted.task().result().has_value());

    TaskSource<Done> cancelled;
    cancelled.setCancelled();
    EXPECT_TRUE(cancelled.task().isCancelled());
    EXPECT_FALSE(cancelled.task().isCompletedSuccessfully());
}

TEST(Task, AContinuationThatThrowsFaultsTheTaskItReturns) {
    TaskSource<int> source;
    Task<Done> after =
        source.task().continueWith([](const Task<int>&) { throw std::runtime_error("boom"); });
    // The exception does not escape through this call; its text becomes the fault of the returned
    // task.
    source.setResult(1);
    EXPECT_TRUE(after.isFaulted());
    EXPECT_EQ(after.fault(), "boom");
}

TEST(Task, AContinuationRunsOnTheCompletingThreadOrThroughTheMainThreadQueue) {
    engine::MainThreadQueue queue;
    TaskSource<int> source;
    std::thread::id plainThread;
    std::thread::id mainThread;
    source.task().continueWith([&](const Task<int>&) { plainThread = std::this_thread::get_id(); });
    Task<Done> onMain = source.task().continueOnMainThread(
        queue.poster(), [&](const Task<int>&) { mainThread = std::this_thread::get_id(); });
    std::thread worker([&] { source.setResult(3); });
    // The id must be read before the join, since a joined thread object no longer has one. The
    // join also makes the worker's write to plainThread visible here.
    const std::thread::id workerId = worker.get_id();
    worker.join();
    EXPECT_EQ(plainThread, workerId);
    EXPECT_TRUE(onMain.isPending());  // waits for the main thread's drain
    // Just one entry is queued, as the plain continuation already ran on the worker.
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(mainThread, std::this_thread::get_id());
    EXPECT_TRUE(onMain.isCompletedSuccessfully());
}

TEST(Task, AMainThreadContinuationWhoseQueueIsGoneIsCancelled) {
    engine::MainThreadPoster poster;
    {
        engine::MainThreadQueue queue;
        poster = queue.poster();
    }
    TaskSource<int> source;
    bool ran = false;
    // The poster has outlived its queue, so the continuation cannot be delivered; its task is
    // cancelled rather than left pending forever.
    Task<Done> onMain =
        source.task().continueOnMainThread(poster, [&](const Task<int>&) { ran = true; });
    source.setResult(1);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(onMain.isCancelled());
}

// A task that never ends (a fetch the game is closed before) is freed with its last handle,
// continuations and what they hold included.
TEST(Task, ATaskThatNeverEndsGoesWithItsLastHandleAndItsContinuations) {
    engine::MainThreadQueue queue;
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = held;
    {
        TaskSource<int> source;
        source.task().continueWith([held](const Task<int>&) {});
        source.task().continueOnMainThread(queue.poster(), [held](const Task<int>&) {});
        // With the local handle given up, only the copies inside the two continuations keep the
        // integer alive.
        held.reset();
        EXPECT_FALSE(watch.expired());  // the pending task keeps its continuations
    }
    // The queue still exists at this point, so this also shows that it held no copy for a task
    // that never ended.
    EXPECT_TRUE(watch.expired());
}

}  // namespace
