// The main-thread queue as the world runs it: other threads post, the frame runs what they
// posted right after its platform events, in each thread's order, on the stepping thread.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

using engine::Component;
using engine::World;

// The system, the component and the callbacks share this raw pointer as their one log, so the
// order of its entries is the order in which they ran within a frame. The fixture sets it, and the
// writers use it without a null check, so it must be set before the world steps.
std::vector<std::string>* journal = nullptr;

struct PlatformMarker : engine::System {
    engine::SystemSchedule schedule() const override {
        return {static_cast<std::uint8_t>(engine::SystemPhase::PlatformEvents),
                engine::systemOrder::kPlatform};
    }
    void platformEvents(World&) override { journal->push_back("platform events"); }
};

struct UpdateMarker : Component {
    void Start() override { journal->push_back("start"); }
    void Update() override { journal->push_back("update"); }
};

struct Arrival {
    int thread;
    int sequence;
    std::thread::id ranOn;
};

class MainThreadQueue : public ::testing::Test {
protected:
    void SetUp() override {
        journal = &events;
        world.addSystem<PlatformMarker>();
        world.loadSceneNow({"s", [](World& w) { w.createObject("u").addComponent<UpdateMarker>(); }});
    }
    // Runs before the fixture's members are destroyed, so the pointer does not dangle once events
    // is gone.
    void TearDown() override { journal = nullptr; }

    // Each thread's callbacks arrived in the order it posted them, all on this thread.
    void expectEachThreadsOrder(int threads, int perThread) {
        // next[t] is the sequence number expected from thread t. Arrivals of different threads may
        // interleave freely; just the order within one thread is checked.
        std::vector<int> next(threads, 0);
        for (const Arrival& a : arrivals) {
            EXPECT_EQ(a.ranOn, std::this_thread::get_id());
            EXPECT_EQ(a.sequence, next[a.thread]) << "thread " << a.thread;
            // Goes on from what arrived instead of adding one, so a gap is reported once: with 0,
            // 1, 3, 4 the 3 fails against 2, then 4 matches. The final check finds callbacks
            // missing at the end.
            next[a.thread] = a.sequence + 1;
        }
        for (int t = 0; t < threads; ++t) EXPECT_EQ(next[t], perThread) << "thread " << t;
    }

    std::vector<std::string> events;
    std::vector<Arrival> arrivals;  // touched by the callbacks only, on the main thread
    World world;
};

TEST_F(MainThreadQueue, CallbacksFromFourThreadsRunInTheNextFrameAfterItsPlatformEvents) {
    constexpr int kThreads = 4, kPerThread = 250;
    world.step(1.0f / 60);  // the first frame's Start is out of the way
    events.clear();

    std::vector<std::thread> threads;
    // The poster is taken in the capture, so mainThreadQueue() is called on this thread, before
    // the new one starts.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t, post = world.mainThreadQueue().poster()] {
            for (int i = 0; i < kPerThread; ++i)
                post([this, t, i] {
                    // True for the first of the 1000 callbacks only, so the journal gets one entry
                    // for the whole batch.
                    if (arrivals.empty()) journal->push_back("queue");
                    arrivals.push_back({t, i, std::this_thread::get_id()});
                });
        });
    // With the threads joined, all posts are made before the frame begins, and arrivals can be
    // read here without a race.
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(arrivals.empty()) << "posting ran a callback outside the frame";

    world.step(1.0f / 60);
    EXPECT_EQ(events, (std::vector<std::string>{"platform events", "queue", "update"}));
    ASSERT_EQ(arrivals.size(), static_cast<std::size_t>(kThreads * kPerThread));
    expectEachThreadsOrder(kThreads, kPerThread);

    arrivals.clear();
    world.step(1.0f / 60);  // each callback ran once
    EXPECT_TRUE(arrivals.empty());
}

TEST_F(MainThreadQueue, ThreadsPostingWhileFramesRunKeepTheirOrder) {
    constexpr int kThreads = 4, kPerThread = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t, post = world.mainThreadQueue().poster()] {
            for (int i = 0; i < kPerThread; ++i) {
                post([this, t, i] { arrivals.push_back({t, i, std::this_thread::get_id()}); });
                // Gives the stepping thread chances to run frames between posts, so that posting
                // overlaps the frames.
                if (i % 100 == 0) std::this_thread::yield();
            }
        });
    // A lost callback would keep the loop below going for ever; the deadline turns that into a
    // failed size check.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (arrivals.size() < static_cast<std::size_t>(kThreads * kPerThread) &&
           std::chrono::steady_clock::now() < giveUp)
        world.step(1.0f / 60);
    // Joined before the ASSERT, which returns from the test on failure: destroying a joinable
    // std::thread calls std::terminate.
    for (auto& thread : threads) thread.join();
    ASSERT_EQ(arrivals.size(), static_cast<std::size_t>(kThreads * kPerThread));
    expectEachThreadsOrder(kThreads, kPerThread);
}

TEST_F(MainThreadQueue, PostingDoesNotWaitForARunningCallbackAndWhatItPostsRunsNextFrame) {
    // Two flags make a handshake across the threads: the other thread posts once the callback is
    // running, and the callback waits until that post has returned. The list named order needs no
    // lock, as callbacks alone append to it, on the stepping thread.
    std::atomic<bool> callbackRunning{false};
    std::atomic<bool> posted{false};
    bool postedWhileRunning = false;
    std::vector<std::string> order;
    std::thread other([&, post = world.mainThreadQueue().poster()] {
        while (!callbackRunning) std::this_thread::yield();
        post([&] { order.push_back("from the other thread"); });
        posted = true;
    });
    world.mainThreadQueue().post([&] {
        callbackRunning = true;
        // Held under the queue's lock, this wait would only end by timing out.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!posted && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
        postedWhileRunning = posted;
        // Posted after the other thread's post has returned, so the next frame runs it second.
        world.mainThreadQueue().post([&] { order.push_back("from a callback"); });
        order.push_back("long callback");
    });
    world.step(1.0f / 60);
    other.join();
    EXPECT_TRUE(postedWhileRunning);
    EXPECT_EQ(order, std::vector<std::string>{"long callback"});
    world.step(1.0f / 60);
    EXPECT_EQ(order, (std::vector<std::string>{"long callback", "from the other thread",
                                               "from a callback"}));
}

TEST_F(MainThreadQueue, AThrowingCallbackIsLoggedAndTheRestStillRun) {
    std::vector<std::string> ran;
    auto& queue = world.mainThreadQueue();
    queue.post([&] { ran.push_back("before"); });
    queue.post([] { throw std::runtime_error("reward server said no"); });
    // Not derived from std::exception, so there is no what() text and the second log message is
    // expected instead.
    queue.post([] { throw 42; });
    queue.post([&] { ran.push_back("after"); });
    engine::LogCapture log;
    world.step(1.0f / 60);
    EXPECT_EQ(ran, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(log.count(engine::LogLevel::Error,
                        "Main-thread callback failed: reward server said no"),
              1);
    EXPECT_EQ(log.count(engine::LogLevel::Error,
                        "Main-thread callback failed with an unknown exception"),
              1);
    EXPECT_EQ(events.back(), "update");  // the frame went on
}

TEST(MainThreadPoster, APosterOutlivingItsWorldDropsWhatItIsGiven) {
    engine::MainThreadPoster post;
    EXPECT_FALSE(post([] {}));  // never attached
    bool ran = false;
    {
        World world;
        post = world.mainThreadQueue().poster();
        EXPECT_TRUE(post([] {}));
    }
    // The poster can still be called once its world is gone: it returns false and does not run the
    // callback.
    EXPECT_FALSE(post([&] { ran = true; }));
    EXPECT_FALSE(ran);
}

}  // namespace
