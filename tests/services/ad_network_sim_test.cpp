/*
 * Takes simulated ads through their whole life, from initialising and loading to showing, paying,
 * tapping and closing, and checks what the callbacks report, in which order and on which thread.
 * Tests build a SimWorld from a JSON scenario, subscribe handlers and step the world until a
 * condition holds, because answers come only as simulated time passes. When the scenario picks the
 * worker thread, handlers share state with the test through a mutex, atomics or lambdas posted to
 * the main-thread queue. Later tests compare the records of whole runs made from one seed, and
 * follow ads on the screen list until nothing holds them.
 */
#include "services/sim/ad_network_sim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/services/sim_world.h"

namespace {

using pacerun_test::SimWorld;
using services::AdError;
using services::AdValue;
using services::AppOpenAd;

// What the handlers saw, written from whichever thread delivers; read on the main thread once
// `done` is set.
struct Seen {
    // Guards the three vectors and `ad`; `count` is atomic, so the waiting loops can poll it
    // without the lock.
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    std::vector<std::int64_t> micros;
    std::shared_ptr<AppOpenAd> ad;
    // Raised last in note(), after the pushes, so a reader that sees the value n knows that n
    // events are already stored.
    std::atomic<int> count{0};
    void note(const std::string& event) {
        std::lock_guard lock(mutex);
        events.push_back(event);
        threads.push_back(std::this_thread::get_id());
        ++count;
    }
};

// Initialises, loads an app-open ad, shows it and waits for it to close.
void playAppOpen(SimWorld& sim, Seen& seen) {
    auto& network = sim->adNetwork();
    network.initialize([&](const services::InitializationStatus&) { seen.note("initialized"); });
    // The waits in this function count noted events: 1 is initialized, 2 adds loaded, 4 adds paid
    // and closed, and 5 adds the refusal of the second show. A failed load would also bring the
    // count to 2, but `seen.ad` then stays empty and the check before show() ends the function.
    ASSERT_TRUE(sim.runUntil([&] { return seen.count.load() == 1; }));
    network.loadAppOpenAd(
        "app-open-unit", {}, [&](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error) {
            if (!ad) {
                seen.note("loadFailed " + error->text());
                return;
            }
            // All handlers are attached before the ad is handed to the main thread, so show()
            // cannot run ahead of a subscription and lose an event.
            ad->paid().add({nullptr, "paid"}, [&](const AdValue& value) {
                {
                    // This lock ends with its block because note() takes the same mutex, which is
                    // not recursive. The amount is stored before the event is counted, so it is
                    // there once the count shows the payment.
                    std::lock_guard lock(seen.mutex);
                    seen.micros.push_back(value.valueMicros);
                }
                seen.note("paid");
            });
            ad->fullScreenContentClosed().add({nullptr, "closed"}, [&] { seen.note("closed"); });
            ad->fullScreenContentFailed().add({nullptr, "failed"}, [&](const AdError* e) {
                // The error pointer may be null; -1 then stands in the text in place of a code.
                seen.note("failed " + std::to_string(e ? e->code : -1));
            });
            {
                // Stored before note("loaded") raises the count to 2, so the main thread finds the
                // ad when its wait ends.
                std::lock_guard lock(seen.mutex);
                seen.ad = ad;
            }
            seen.note("loaded");
        });
    ASSERT_TRUE(sim.runUntil([&] { return seen.count.load() == 2; }));
    std::shared_ptr<AppOpenAd> ad;
    {
        // Copies the pointer out under the lock and lets go before show(), so the mutex is free
        // for handlers that the show sets off.
        std::lock_guard lock(seen.mutex);
        ad = seen.ad;
    }
    ASSERT_TRUE(ad);
    ad->show();
    ASSERT_TRUE(sim.runUntil([&] { return seen.count.load() == 4; }));
    // The second show brings one event only, a failure with code 19, and neither a payment nor a
    // close.
    ad->show();  // an ad shows once
    ASSERT_TRUE(sim.runUntil([&] { return seen.count.load() == 5; }));
}

// A piece of JSON without its outer braces: each test puts the thread choice in front and closes
// both objects with "}}". A fill rate of 1 and a revenue range with equal ends leave nothing to
// chance, so the one payment is exactly 1500.
constexpr const char* kAppOpen = R"("initSeconds": 0.5, "appOpen": {"fillRate": 1, "latency": 1,
    "showSeconds": 2, "clickRate": 0, "revenueMicros": [1500, 1500]})";

TEST(AdNetworkSim, CallbacksComeOnTheWorkerThreadWhenTheScenarioSaysSo) {
    SimWorld sim(std::string(R"({"adNetwork": {"callbackThread": "worker", )") + kAppOpen + "}}");
    Seen seen;
    playAppOpen(sim, seen);
    // The simulator and its worker still exist here, so the vectors are read under the lock.
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.events,
              (std::vector<std::string>{"initialized", "loaded", "paid", "closed", "failed 19"}));
    for (std::thread::id thread : seen.threads) EXPECT_NE(thread, sim.mainThread);
    // One entry for two calls of show(): the refused one paid nothing.
    EXPECT_EQ(seen.micros, std::vector<std::int64_t>{1500});
}

TEST(AdNetworkSim, CallbacksComeThroughTheMainThreadQueueWhenTheScenarioSaysMain) {
    SimWorld sim(std::string(R"({"adNetwork": {"callbackThread": "main", )") + kAppOpen + "}}");
    Seen seen;
    playAppOpen(sim, seen);
    std::lock_guard lock(seen.mutex);
    // Checked before the loop, which would pass without testing anything if the list were empty.
    ASSERT_EQ(seen.threads.size(), 5u);
    for (std::thread::id thread : seen.threads) EXPECT_EQ(thread, sim.mainThread);
}

TEST(AdNetworkSim, LoadsFailWithTheScriptedCodeOrANetworkErrorOffline) {
    // A fill rate of 0 makes each load fail while online, and the list holds a single code, so the
    // first error is certain to be 3. Callbacks on the main thread let the handler push into a
    // plain vector without a lock.
    SimWorld sim(R"({"adNetwork": {"callbackThread": "main",
                     "interstitial": {"fillRate": 0, "latency": 0.2, "loadErrorCodes": [3]}}})");
    std::vector<std::string> errors;
    auto load = [&] {
        sim->adNetwork().loadInterstitialAd(
            "interstitial-unit", {},
            [&](std::shared_ptr<services::InterstitialAd> ad, std::optional<AdError> error) {
                EXPECT_FALSE(ad);
                errors.push_back(error ? error->text() : "no error");
            });
    };
    load();
    ASSERT_TRUE(sim.runUntil([&] { return errors.size() == 1; }));
    // From here the same scenario answers with code 2 instead of 3: being offline wins over the
    // scripted "no fill".
    engine::device(sim.world).setInternetReachability(engine::NetworkReachability::NotReachable);
    load();
    ASSERT_TRUE(sim.runUntil([&] { return errors.size() == 2; }));
    EXPECT_EQ(errors[0], "Code: 3, Domain: ads.sim, Message: No fill.");
    EXPECT_EQ(errors[1], "Code: 2, Domain: ads.sim, Message: Network error.");
}

// Main-thread state that a worker-thread handler must hand over through the main-thread queue,
// while the main thread keeps stepping: the shape the game's own handlers take. Run under
// ThreadSanitizer (see README) this shows the simulator's threads are clean.
TEST(AdNetworkSim, WorkerCallbacksHandOverToTheMainThreadWhileFramesRun) {
    SimWorld sim(R"({"adNetwork": {"callbackThread": "worker", "initSeconds": 0.1,
                     "interstitial": {"fillRate": 0.7, "latency": [0.05, 0.3], "showSeconds": 0.2,
                                      "clickRate": 0.5, "revenueMicros": [100, 900]}}})");
    // The handlers take a copy of the poster by value and use it from the worker; the counters and
    // loadNext are touched only inside the posted lambdas, which run on the main thread.
    engine::MainThreadPoster post = sim.world.mainThreadQueue().poster();
    int closedOnMain = 0;  // main thread only
    std::int64_t paidOnMain = 0;
    // Declared before it is assigned, because the lambda calls loadNext again through its
    // reference. It has to outlive the last posted call.
    std::function<void()> loadNext;
    loadNext = [&] {
        sim->adNetwork().loadInterstitialAd(
            "interstitial-unit", {},
            [&, post](std::shared_ptr<services::InterstitialAd> ad, std::optional<AdError>) {
                engine::log::info("interstitial answered");  // the log is safe here
                if (!ad) {
                    // About three loads in ten do not fill at a rate of 0.7. Without this retry
                    // the chain would end at the first of them and 20 closes would never be
                    // reached.
                    post([&] { loadNext(); });
                    return;
                }
                ad->paid().add({nullptr, "paid"}, [&, post](const AdValue& value) {
                    // The number is copied into the posted lambda, which runs later, when this
                    // handler may have returned and `value` may be gone.
                    post([&, micros = value.valueMicros] { paidOnMain += micros; });
                });
                ad->fullScreenContentClosed().add({nullptr, "closed"}, [&, post] {
                    post([&] {
                        ++closedOnMain;
                        loadNext();
                    });
                });
                // The lambda holds the ad by value, so it stays alive until the main thread gets
                // to show it, even though the load callback has ended by then.
                post([ad] { ad->show(); });
            });
    };
    sim->adNetwork().initialize(
        [&, post](const services::InitializationStatus&) { post([&] { loadNext(); }); });
    ASSERT_TRUE(sim.runConcurrentlyUntil([&] { return closedOnMain >= 20; }));
    // Each ad pays at least 100 before it closes, so 20 closes mean 2000 or more in total.
    EXPECT_GE(paidOnMain, 20 * 100);
}

}  // namespace

namespace {

// The record of a run in which worker-thread handlers load again, as the game's do, while the
// main thread loads too; the world is stepped directly, as the executable steps it.
std::vector<std::string> workerChainRecord(std::uint64_t seed) {
    // Both formats fill half the time and take 0.05 to 0.4 s, so answers to the worker's loads and
    // the main thread's loads fall between each other in an order that depends on the seed.
    SimWorld sim(R"({"adNetwork": {"callbackThread": "worker", "initSeconds": 0.1,
                     "appOpen": {"fillRate": 0.5, "latency": [0.05, 0.4]},
                     "interstitial": {"fillRate": 0.5, "latency": [0.05, 0.4]}}})",
                 seed);
    services::AdNetwork& network = sim->adNetwork();
    std::atomic<int> loads{0};
    std::function<void()> loadAppOpen = [&] {
        // Ends the chain: the 41st call returns without a load, so at most 40 app-open loads are
        // made.
        if (++loads > 40) return;
        network.loadAppOpenAd("app-open-unit", {},
                              [&](std::shared_ptr<AppOpenAd>, std::optional<AdError>) {
                                  loadAppOpen();  // on the worker
                              });
    };
    network.initialize([&](const services::InitializationStatus&) { loadAppOpen(); });
    // 900 frames of 1/60 s make 15 s. An interstitial is asked for at frames 0, 30, 60 and so on
    // up to 870, which is 30 loads, each with an empty handler.
    for (int frame = 0; frame < 900; ++frame) {
        if (frame % 30 == 0) network.loadInterstitialAd("interstitial-unit", {}, {});
        sim.world.step(1.0f / 60.0f);
    }
    // `loads` and `loadAppOpen` are declared after `sim` and so are destroyed before it. Shutting
    // down here ends the callbacks while both still exist, and before the record is read.
    sim->shutdown();
    std::vector<std::string> record;
    // Name, thread and time go into each line, so two runs are equal only if the same things
    // happened in the same order, on the same threads and at the same times.
    for (const auto& line : sim->records().lines())
        record.push_back(line["name"].get<std::string>() + " " + line["thread"].get<std::string>() +
                         " " + line["t"].dump());
    return record;
}

TEST(AdNetworkSim, ARunWithWorkerCallbacksReplaysExactlyFromItsSeed) {
    const std::vector<std::string> first = workerChainRecord(11);
    // Two empty or very short records would be equal too, so the comparison below counts only with
    // a long one.
    ASSERT_GT(first.size(), 100u);
    // Repeated because a dependence on thread timing may show in one run and not in another.
    for (int again = 0; again < 3; ++again) EXPECT_EQ(workerChainRecord(11), first);
}

}  // namespace

namespace {

// What the network puts on the screen: a full-screen ad from show to close, and a banner view
// from its fill until it goes; the player's taps come back as the ads' own events.
TEST(AdNetworkSim, TheScreenListsShownAdsAndTapsBecomeClicksAndCloses) {
    // The ad would stay up for 30 s by itself, so a close within a second of the press can only
    // come from the press.
    SimWorld sim(R"({"adNetwork": {"callbackThread": "worker", "initSeconds": 0.1,
                     "appOpen": {"fillRate": 1, "latency": 0.2, "showSeconds": 30, "clickRate": 0,
                                 "displayFailRate": 0},
                     "banner": {"fillRate": 1, "latency": 0.2}}})");
    auto& network = sim->adNetwork();
    std::atomic<int> clicks{0}, closes{0}, bannerClicks{0};
    std::shared_ptr<AppOpenAd> ad;
    std::mutex mutex;
    // The handler uses `loaded` without a null check, which the fill rate of 1 allows. The events
    // are attached before `ad` is set, so the test cannot show the ad before they are in place.
    network.loadAppOpenAd("app-open-unit", {}, [&](std::shared_ptr<AppOpenAd> loaded, auto) {
        loaded->clicked().add({nullptr, "clicked"}, [&] { ++clicks; });
        loaded->fullScreenContentClosed().add({nullptr, "closed"}, [&] { ++closes; });
        std::lock_guard lock(mutex);
        ad = loaded;
    });
    ASSERT_TRUE(sim.runUntil([&] {
        std::lock_guard lock(mutex);
        return ad != nullptr;
    }));
    EXPECT_TRUE(network.onScreen().empty());  // loaded is not shown
    ad->show();
    // The list is a copy. That is why screen[0].id can be used again after the ad has gone, to see
    // that click() refuses an old id.
    std::vector<services::sim::AdNetworkSim::ScreenAd> screen = network.onScreen();
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_TRUE(screen[0].fullScreen);
    EXPECT_EQ(screen[0].kind, "appOpen");
    EXPECT_NEAR(screen[0].closesAt, sim.world.time().time + 30, 0.05);

    EXPECT_TRUE(network.click(screen[0].id));
    // The handler runs on the worker, not inside click(), so the test waits for the count, for at
    // most 1 s.
    ASSERT_TRUE(sim.runUntil([&] { return clicks.load() == 1; }, 1));
    EXPECT_TRUE(network.close(screen[0].id));  // the close control: long before 30 s
    ASSERT_TRUE(sim.runUntil([&] { return closes.load() == 1; }, 1));
    EXPECT_TRUE(network.onScreen().empty());
    EXPECT_FALSE(network.click(screen[0].id));
    // A condition that is never true makes runUntil use up its whole limit: 31 s, just past the
    // ad's own 30 s.
    sim.runUntil([] { return false; }, 31);  // the automatic close does not come again
    EXPECT_EQ(closes.load(), 1);

    auto view = network.createBannerView("mrec-unit", services::AdSize::mediumRectangle(),
                                         services::AdPosition::BottomLeft);
    view->clicked().add({nullptr, "clicked"}, [&] { ++bannerClicks; });
    view->loadAd({});
    EXPECT_TRUE(network.onScreen().empty());  // nothing until it fills
    ASSERT_TRUE(sim.runUntil([&] { return !network.onScreen().empty(); }, 2));
    screen = network.onScreen();
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_FALSE(screen[0].fullScreen);
    EXPECT_EQ(screen[0].size, services::AdSize::mediumRectangle());
    EXPECT_EQ(screen[0].position, services::AdPosition::BottomLeft);
    EXPECT_FALSE(network.close(screen[0].id));  // a banner has no close control
    EXPECT_TRUE(network.click(screen[0].id));
    ASSERT_TRUE(sim.runUntil([&] { return bannerClicks.load() == 1; }, 1));
    // The banner leaves the list inside destroy(), as no frame is stepped before the next check.
    view->destroy();
    EXPECT_TRUE(network.onScreen().empty());

    // Nothing keeps an ad alive once its holder lets go: not its screen entry, not its events.
    EXPECT_EQ(network.liveAds(), 2u);
    {
        std::lock_guard lock(mutex);
        ad.reset();
    }
    view.reset();
    sim.runUntil([] { return false; }, 120);  // a destroyed view's pending refresh passes
    EXPECT_EQ(network.liveAds(), 0u);
}

}  // namespace
