#pragma once
// Callbacks posted from any thread (an ad SDK's, a download's) to run on the thread that steps
// the world. The world drains the queue once a frame, right after the platform events, in
// posting order. Posting takes a lock only long enough to append; the drain swaps the whole
// batch out under the same lock and runs it unlocked, so a callback may post again (it runs in
// the next frame) and a poster never waits for a frame. A callback that throws is logged and the
// rest of the batch still runs.
//
//   MainThreadPoster post = world.mainThreadQueue().poster();   // copy it into the other thread
//   std::thread([post] { post([] { rewardGranted(); }); }).detach();
//
// A poster outliving its queue drops what it is given (and says so by returning false).
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadPoster;

class MainThreadQueue {
public:
    MainThreadQueue();
    ~MainThreadQueue();
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Safe from any thread.
    void post(std::function<void()> callback);
    MainThreadPoster poster() const;

    // Runs everything posted before the call, in posting order (main thread only). Returns how
    // many callbacks ran.
    std::size_t drain();

private:
    friend class MainThreadPoster;
    struct Shared {
        std::mutex mutex;
        bool open = true;
        std::vector<std::function<void()>> pending;
    };
    static bool post(Shared& shared, std::function<void()> callback);

    std::shared_ptr<Shared> shared_;
};

// A copyable handle that posts to one queue from any thread, and knows when the queue is gone.
class MainThreadPoster {
public:
    MainThreadPoster() = default;
    // False (and the callback dropped) when the queue no longer exists.
    bool operator()(std::function<void()> callback) const;

private:
    friend class MainThreadQueue;
    explicit MainThreadPoster(std::weak_ptr<MainThreadQueue::Shared> shared)
        : shared_(std::move(shared)) {}
    std::weak_ptr<MainThreadQueue::Shared> shared_;
};

}  // namespace engine
