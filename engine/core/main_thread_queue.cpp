/*
 * Collects callbacks under a lock and runs them in batches on the draining thread. The queue owns
 * the shared part, and posters hold only weak references to it. A post therefore succeeds only
 * while the queue exists and is open.
 */
#include "engine/core/main_thread_queue.h"

#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine {

MainThreadQueue::MainThreadQueue() : shared_(std::make_shared<Shared>()) {}

MainThreadQueue::~MainThreadQueue() {
    // A poster holding the shared part from now on drops its callbacks instead of queueing them.
    std::lock_guard lock(shared_->mutex);
    shared_->open = false;
    shared_->pending.clear();
}

bool MainThreadQueue::post(Shared& shared, std::function<void()> callback) {
    // An empty callback is skipped but reported as accepted; calling it in drain() would throw.
    if (!callback) return true;
    std::lock_guard lock(shared.mutex);
    if (!shared.open) return false;
    shared.pending.push_back(std::move(callback));
    return true;
}

void MainThreadQueue::post(std::function<void()> callback) {
    post(*shared_, std::move(callback));
}

MainThreadPoster MainThreadQueue::poster() const {
    return MainThreadPoster{shared_};
}

std::size_t MainThreadQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(shared_->mutex);
        // Callbacks run after the lock is released, so one that posts again does not deadlock and
        // lands in the next batch.
        batch.swap(shared_->pending);
    }
    for (auto& callback : batch) {
        try {
            callback();
        } catch (const std::exception& e) {
            log::error(std::string("Main-thread callback failed: ") + e.what());
        } catch (...) {
            log::error("Main-thread callback failed with an unknown exception");
        }
    }
    // Includes callbacks that threw.
    return batch.size();
}

bool MainThreadPoster::operator()(std::function<void()> callback) const {
    // Keeps the shared part and its mutex alive until this post returns, even if the queue is
    // destroyed meanwhile.
    const std::shared_ptr<MainThreadQueue::Shared> shared = shared_.lock();
    return shared && MainThreadQueue::post(*shared, std::move(callback));
}

}  // namespace engine
