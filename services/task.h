#pragma once
// The result of an asynchronous SDK call (a fetch, a dependency check): pending until the
// service completes it with a result, a fault or a cancellation, once. Continuations run on the
// thread that completes the task, or at once on the caller's thread when it has completed
// already; continueOnMainThread() posts them to the engine's main-thread queue instead.
//
//   service.fetchAsync(std::chrono::minutes(1))
//       .continueWith([](const Task<Done>& fetch) { if (fetch.isFaulted()) ...; });
//
// Task is a cheap copyable handle to shared state; every member is safe from any thread.
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/main_thread_queue.h"

namespace services {

// The result of a task that only says it finished.
struct Done {};

enum class TaskStatus { Pending, Completed, Faulted, Cancelled };

template <class T>
class TaskSource;

template <class T>
class Task {
public:
    // A task that never completes (a default-constructed handle).
    Task() : state_(std::make_shared<State>()) {}

    TaskStatus status() const {
        std::lock_guard lock(state_->mutex);
        return state_->status;
    }
    bool isPending() const { return status() == TaskStatus::Pending; }
    bool isCompletedSuccessfully() const { return status() == TaskStatus::Completed; }
    bool isFaulted() const { return status() == TaskStatus::Faulted; }
    bool isCancelled() const { return status() == TaskStatus::Cancelled; }
    // The result once completed successfully; nullopt otherwise.
    std::optional<T> result() const {
        std::lock_guard lock(state_->mutex);
        return state_->result;
    }
    // Why the task faulted ("" otherwise).
    std::string fault() const {
        std::lock_guard lock(state_->mutex);
        return state_->fault;
    }

    // Runs `next` with this task once it has ended (see the top). The returned task completes
    // when `next` has returned, or faults when it throws.
    Task<Done> continueWith(std::function<void(const Task&)> next) const;
    // Like continueWith, but `next` runs on the main thread, posted through `post`. When the
    // queue is gone the continuation is dropped and the returned task is cancelled.
    Task<Done> continueOnMainThread(engine::MainThreadPoster post,
                                    std::function<void(const Task&)> next) const;

private:
    friend class TaskSource<T>;
    struct State {
        std::mutex mutex;
        TaskStatus status = TaskStatus::Pending;
        std::optional<T> result;
        std::string fault;
        std::vector<std::function<void()>> continuations;
    };
    explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void whenEnded(std::function<void()> run) const {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->status == TaskStatus::Pending) {
                state_->continuations.push_back(std::move(run));
                return;
            }
        }
        run();
    }
    std::shared_ptr<State> state_;
};

// The completing side of a task: the service keeps it and ends the task once. Ending an ended
// task does nothing and answers false.
template <class T>
class TaskSource {
public:
    TaskSource() : state_(std::make_shared<typename Task<T>::State>()) {}
    Task<T> task() const { return Task<T>(state_); }
    bool setResult(T value) {
        return end(TaskStatus::Completed, [&] { state_->result = std::move(value); });
    }
    bool setFault(std::string why) {
        return end(TaskStatus::Faulted, [&] { state_->fault = std::move(why); });
    }
    bool setCancelled() {
        return end(TaskStatus::Cancelled, [] {});
    }

private:
    template <class Fill>
    bool end(TaskStatus status, Fill fill) {
        std::vector<std::function<void()>> continuations;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->status != TaskStatus::Pending) return false;
            fill();
            state_->status = status;
            continuations.swap(state_->continuations);
        }
        for (auto& run : continuations) run();
        return true;
    }
    std::shared_ptr<typename Task<T>::State> state_;
};

// A continuation waits in its task's own state, so it holds that state weakly: a task that never
// ends goes with its last handle instead of keeping itself alive through its continuations.
// Whoever runs a continuation holds the state (the ending source, or whenEnded's caller).
template <class T>
Task<Done> Task<T>::continueWith(std::function<void(const Task&)> next) const {
    TaskSource<Done> after;
    whenEnded([weakSelf = std::weak_ptr<State>(state_), next = std::move(next), after]() mutable {
        const Task self(weakSelf.lock());
        try {
            next(self);
            after.setResult(Done{});
        } catch (const std::exception& e) {
            after.setFault(e.what());
        } catch (...) {
            after.setFault("unknown exception");
        }
    });
    return after.task();
}

template <class T>
Task<Done> Task<T>::continueOnMainThread(engine::MainThreadPoster post,
                                         std::function<void(const Task&)> next) const {
    TaskSource<Done> after;
    whenEnded([weakSelf = std::weak_ptr<State>(state_), post = std::move(post),
               next = std::move(next), after]() mutable {
        const Task self(weakSelf.lock());
        const bool posted = post([self, next, after]() mutable {
            try {
                next(self);
                after.setResult(Done{});
            } catch (...) {
                after.setFault("the main-thread continuation threw");
                throw;  // the queue logs it
            }
        });
        if (!posted) after.setCancelled();
    });
    return after.task();
}

}  // namespace services
