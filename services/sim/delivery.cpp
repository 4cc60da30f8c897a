/*
 * Holds callbacks until game time reaches their due moment, then passes them to the main thread or
 * to a single worker thread. schedule() keeps the waiting list sorted, pump() cuts off the part
 * that is due, and the worker drains its own queue in order. One mutex guards both queues and is
 * released before callbacks are run or posted.
 */
#include "services/sim/delivery.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/log.h"

namespace services::sim {

Delivery::Delivery(engine::MainThreadPoster post) : post_(std::move(post)) {}

Delivery::~Delivery() {
    shutdown();
}

void Delivery::schedule(double delaySeconds, CallbackThread thread, std::function<void()> call) {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    Item item{now() + std::max(0.0, delaySeconds), nextOrder_++, thread, std::move(call)};
    // Equal due times are ordered by scheduling number, so such calls keep the order in which they
    // were made.
    const auto at =
        std::upper_bound(items_.begin(), items_.end(), item, [](const Item& a, const Item& b) {
            return a.due < b.due || (a.due == b.due && a.order < b.order);
        });
    items_.insert(at, std::move(item));
}

void Delivery::pump(double gameTime) {
    now_.store(gameTime);
    std::vector<Item> due;
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        // The tolerance absorbs rounding: a delay of 0.2 scheduled at 0.1 is due at
        // 0.30000000000000004 and must still go out at 0.3.
        const auto end = std::find_if(items_.begin(), items_.end(),
                                      [&](const Item& i) { return i.due > gameTime + 1e-9; });
        due.assign(std::make_move_iterator(items_.begin()), std::make_move_iterator(end));
        items_.erase(items_.begin(), end);
        bool handedToWorker = false;
        for (Item& item : due) {
            if (item.thread != CallbackThread::Worker) continue;
            if (!worker_.joinable()) startWorkerLocked();
            work_.push_back(std::move(item.call));
            handedToWorker = true;
        }
        if (handedToWorker) workAvailable_.notify_one();
    }
    // Done outside the lock, so a poster that runs the call at once may schedule again without
    // deadlock.
    for (Item& item : due)
        if (item.thread == CallbackThread::Main && item.call) post_(std::move(item.call));
}

void Delivery::shutdown() {
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        items_.clear();
        // Swapping under the lock lets only one caller join the thread. The join waits until the
        // lock is released, because the worker needs it to finish.
        worker.swap(worker_);
    }
    workAvailable_.notify_all();
    if (worker.joinable()) worker.join();
}

bool Delivery::onWorkerThread() const {
    return workerId_.load() == std::this_thread::get_id();
}

std::size_t Delivery::pendingCount() const {
    std::lock_guard lock(mutex_);
    return items_.size() + work_.size();
}

void Delivery::waitUntilWorkerIdle() {
    std::unique_lock lock(mutex_);
    workerIdle_.wait(lock, [&] { return !worker_.joinable() || (work_.empty() && !workerBusy_); });
}

void Delivery::startWorkerLocked() {
    worker_ = std::thread([this] { workerLoop(); });
}

void Delivery::workerLoop() {
    workerId_.store(std::this_thread::get_id());
    std::unique_lock lock(mutex_);
    for (;;) {
        workAvailable_.wait(lock, [&] { return stopped_ || !work_.empty(); });
        // Tests the queue and not stopped_, so work already handed over still runs after a
        // shutdown.
        if (work_.empty()) {  // stopped with nothing left
            workerIdle_.notify_all();
            return;
        }
        std::function<void()> call = std::move(work_.front());
        work_.pop_front();
        workerBusy_ = true;
        lock.unlock();
        // An exception leaving a thread function would end the process.
        try {
            if (call) call();
        } catch (const std::exception& e) {
            engine::log::error(std::string("An SDK callback on the worker thread threw: ") +
                               e.what());
        } catch (...) {
            engine::log::error("An SDK callback on the worker thread threw");
        }
        lock.lock();
        workerBusy_ = false;
        if (work_.empty()) workerIdle_.notify_all();
    }
}

}  // namespace services::sim
