// The second ad network used directly: the app-open ad (start-up, load, show on return from the
// background, the hold-back after an interstitial), its interstitial and the medium rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "ad_hub_fixture.h"
#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "fake_ad_network.h"
#include "fake_services.h"
#include "game/monetisation/app_open_ad_manager.h"
#include "game/monetisation/interstitial_ad_manager.h"
#include "game/monetisation/mediation_handler.h"
#include "game/monetisation/mrec_ad_manager.h"
#include "game/monetisation/second_network_ads.h"

namespace monetisation_test {
namespace {

using game::AppOpenAdManager;
using game::InterstitialAdManager;
using game::MRecAdManager;

constexpr const char* kAppOpenUnit = "app-open-unit";
constexpr const char* kNetworkInterstitialUnit = "network-inter-unit";
constexpr const char* kMrecUnit = "mrec-unit";

constexpr const char* kResumedLine = "App resumed from background";
constexpr const char* kNoAdLine = "No App Open Ad available to show at this moment.";
constexpr const char* kShowingLine = "Showing App Open Ad...";

services::AdError noFill() {
    return {services::AdErrorCode::kNoFill, "ads.fake", "No fill."};
}

// A world with the fakes and a scene holding the three managers of the second network.
struct NetworkRig {
    // `attribution`: one to use instead of the journal's fake (which reads the game time, so
    // suits only the main thread).
    // `alsoBuild` adds more objects to the scene, after the managers.
    explicit NetworkRig(services::Attribution* attribution = nullptr,
                        std::function<void(engine::World&)> alsoBuild = {}) {
        services::serviceSet(world).adNetwork = &network;
        if (attribution) services::serviceSet(world).attribution = attribution;
        world.loadSceneNow({"game", [&](engine::World& w) {
                                appOpen = &w.createObject("AppOpenAdManager")
                                               .addConfiguredComponent<AppOpenAdManager>(
                                                   [](AppOpenAdManager& m) {
                                                       m._adUnitId = kAppOpenUnit;
                                                   });
                                interstitial = &w.createObject("InterstitialAdManager")
                                                    .addConfiguredComponent<InterstitialAdManager>(
                                                        [](InterstitialAdManager& m) {
                                                            m._adUnitId = kNetworkInterstitialUnit;
                                                        });
                                mrec = &w.createObject("MRecAdManager")
                                            .addConfiguredComponent<MRecAdManager>(
                                                [](MRecAdManager& m) { m._adUnitId = kMrecUnit; });
                                if (alsoBuild) alsoBuild(w);
                            }});
    }
    // The world goes first: its objects unsubscribe from ads the fakes own.
    ~NetworkRig() { worldStorage.reset(); }

    void frame() { world.step(1.0f / 60.0f); }
    void runFor(float seconds) { world.run(seconds); }

    // First frame, the SDK's initialisation answered, both loads requested.
    void initialize() {
        frame();
        network.finishInitialization();
        frame();
    }
    // Initialised, with the loads answered: an app-open ad (unless `withAppOpen` is false) and
    // an interstitial held.
    void initializeWithAds(bool withAppOpen = true) {
        initialize();
        if (withAppOpen)
            appOpenAd = network.fillAppOpen();
        else
            network.failAppOpen(noFill());
        interstitialAd = network.fillInterstitial();
        frame();
    }
    // The app goes to the background and comes back after `away` seconds of game time; then
    // the 0.5 s check runs.
    void pauseAndResume(float away) {
        world.sendApplicationPause(true);
        runFor(away);
        world.sendApplicationPause(false);
        runFor(AppOpenAdManager::ResumeCheckDelaySeconds + 0.05f);
    }

    std::unique_ptr<engine::World> worldStorage = std::make_unique<engine::World>();
    engine::World& world = *worldStorage;
    FakeServices sdk{world};
    FakeAdNetwork network{sdk.journal};
    AppOpenAdManager* appOpen = nullptr;
    InterstitialAdManager* interstitial = nullptr;
    MRecAdManager* mrec = nullptr;
    std::shared_ptr<FakeAppOpenAd> appOpenAd;
    std::shared_ptr<FakeInterstitialAd> interstitialAd;
};

class DirectNetworkAds : public ::testing::Test, protected NetworkRig {
protected:
    engine::LogCapture log;
};

TEST_F(DirectNetworkAds, FirstFrameStartsTheSdkWhoseAnswerLoadsBothFullScreenFormats) {
    EXPECT_EQ(sdk.journal.count("adNetwork.initialize"), 0);
    initialize();
    EXPECT_EQ(sdk.journal.texts(),
              (std::vector<std::string>{"adNetwork.initialize",
                                        std::string("appOpen.load ") + kAppOpenUnit,
                                        std::string("interstitial.load ") +
                                            kNetworkInterstitialUnit}));
    EXPECT_EQ(log.count("Second ad network SDK initialised"), 1);
    EXPECT_EQ(log.count("Requesting App Open Ad..."), 1);
    EXPECT_EQ(log.count("Requesting Interstitial Ad..."), 1);
    EXPECT_EQ(AppOpenAdManager::Instance(world), appOpen);
}

TEST_F(DirectNetworkAds, AppOpenManagerOutlivesSceneLoadsAndASecondOneRemovesItself) {
    initialize();
    const engine::Ref<InterstitialAdManager> firstInterstitial = interstitial;
    engine::Ref<AppOpenAdManager> second;
    world.loadSceneNow({"next", [&](engine::World& w) {
                            second = &w.createObject("AppOpenAdManager2")
                                          .addComponent<AppOpenAdManager>();
                            w.createObject("InterstitialAdManager2")
                                .addComponent<InterstitialAdManager>();
                        }});
    EXPECT_EQ(AppOpenAdManager::Instance(world), appOpen);
    frame();
    EXPECT_TRUE(appOpen->alive());
    EXPECT_FALSE(second);
    EXPECT_EQ(sdk.journal.count("adNetwork.initialize"), 1);
    // The scene's interstitial manager went with the old scene; the new scene's took its place.
    EXPECT_FALSE(firstInterstitial);
    EXPECT_NE(InterstitialAdManager::Instance(world), nullptr);
}

// What the app's return from the background does, by what is held and held back.
struct ResumeCase {
    const char* name;
    bool adLoaded;
    std::function<void(NetworkRig&)> before;  // after initialisation and the loads
    float away;        // seconds in the background
    bool resumedLine;  // "App resumed from background"
    bool noAdLine;     // "No App Open Ad available ..."
    bool shown;
};

TEST(DirectNetworkResume, ReturnFromTheBackgroundShowsTheHeldAdUnlessHeldBack) {
    const std::vector<ResumeCase> cases = {
        {"ad held", true, {}, 1.0f, true, false, true},
        {"no ad loaded", false, {}, 1.0f, true, true, false},
        {"held for hours: no expiry", true, {}, 4 * 3600.0f, true, false, true},
        {"within 5 s of the second network's interstitial", true,
         [](NetworkRig& r) { r.interstitial->ShowAd(); }, 1.0f, false, false, false},
        {"within 5 s of a mediated Google/AdMob interstitial", true,
         [](NetworkRig& r) { r.appOpen->PauseAppOpenAds(); }, 3.9f, false, false, false},
        {"hold-back over 5 s after the pause", true,
         [](NetworkRig& r) { r.appOpen->PauseAppOpenAds(); }, 5.0f, true, false, true},
        {"the held ad already on screen", true,
         [](NetworkRig& r) { r.appOpen->ShowAdIfAvailable(); }, 1.0f, true, true, false},
    };
    for (const ResumeCase& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkRig rig;
        rig.initializeWithAds(c.adLoaded);
        if (c.before) c.before(rig);
        const int showsBefore = rig.sdk.journal.count(std::string("appOpen.show ") + kAppOpenUnit);
        engine::LogCapture log;
        rig.pauseAndResume(c.away);
        EXPECT_EQ(log.count(kResumedLine), c.resumedLine ? 1 : 0);
        EXPECT_EQ(log.count(kNoAdLine), c.noAdLine ? 1 : 0);
        EXPECT_EQ(log.count(kShowingLine), c.shown ? 1 : 0);
        EXPECT_EQ(rig.sdk.journal.count(std::string("appOpen.show ") + kAppOpenUnit) - showsBefore,
                  c.shown ? 1 : 0);
        if (c.resumedLine && c.noAdLine) {
            // In this order, and nothing else about app-open ads.
            const auto lines = log.lines();
            const auto resumed = std::find_if(lines.begin(), lines.end(), [](const auto& l) {
                return l.text == kResumedLine;
            });
            ASSERT_NE(resumed, lines.end());
            ASSERT_NE(std::next(resumed), lines.end());
            EXPECT_EQ(std::next(resumed)->text, kNoAdLine);
        }
        if (!c.resumedLine) {
            // Nothing at all is said about app-open ads during a hold-back.
            EXPECT_EQ(log.countContaining("App Open"), 0);
        }
    }
}

TEST_F(DirectNetworkAds, TheResumeCheckWaitsHalfASecondOfGameTimeAndPausesCheckNothing) {
    initializeWithAds();
    log.clear();
    world.sendApplicationPause(true);
    runFor(1.0f);
    EXPECT_EQ(log.lines().size(), 0u);
    world.sendApplicationPause(false);
    runFor(0.4f);
    EXPECT_EQ(log.count(kResumedLine), 0);
    // Frozen game time holds the check back as well.
    world.time().timeScale = 0.0f;
    runFor(0.0f);
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(log.count(kResumedLine), 0);
    world.time().timeScale = 1.0f;
    runFor(0.15f);
    EXPECT_EQ(log.count(kResumedLine), 1);
    EXPECT_EQ(log.count(kShowingLine), 1);
}

TEST_F(DirectNetworkAds, ASecondPauseWithinTheHoldBackIsEndedByTheFirstScheduledResume) {
    initializeWithAds();
    log.clear();
    appOpen->PauseAppOpenAds();
    runFor(3.0f);
    appOpen->PauseAppOpenAds();
    EXPECT_FALSE(appOpen->CanShowAdCheck);
    runFor(2.1f);  // 5.1 s after the first pause, 2.1 s after the second
    EXPECT_TRUE(appOpen->CanShowAdCheck);
    EXPECT_EQ(log.count("Zumbo App Paused"), 2);
    EXPECT_EQ(log.count("Zumbo App Resumed"), 1);
    runFor(3.0f);
    EXPECT_EQ(log.count("Zumbo App Resumed"), 2);
}

TEST_F(DirectNetworkAds, AppOpenAdLifecycleLogsAndLoadsAgainOnlyAfterCloseOrFailedShow) {
    initialize();
    log.clear();
    network.failAppOpen(noFill());
    frame();
    EXPECT_EQ(log.count(engine::LogLevel::Error,
                        "App Open Ad failed to load: Code: 3, Domain: ads.fake, Message: No fill."),
              1);
    runFor(30.0f);
    EXPECT_EQ(network.pendingAppOpenLoads(), 0u);  // no retry
    EXPECT_FALSE(appOpen->IsAdAvailable());

    // A resume-less way to get the next request: the scene asks again.
    appOpen->LoadAd();
    auto ad = network.fillAppOpen();
    frame();
    EXPECT_EQ(log.count("App Open Ad loaded successfully."), 1);
    EXPECT_TRUE(appOpen->IsAdAvailable());

    appOpen->ShowAdIfAvailable();
    EXPECT_TRUE(appOpen->IsShowingAd());
    ad->close();
    frame();
    EXPECT_EQ(log.count("App Open Ad closed."), 1);
    EXPECT_FALSE(appOpen->IsShowingAd());
    EXPECT_FALSE(appOpen->IsAdAvailable());
    EXPECT_EQ(network.pendingAppOpenLoads(), 1u);

    // A failed show with an error, then one without: the error's text, or nothing after ": ".
    struct FailCase {
        std::optional<services::AdError> error;
        const char* line;
    };
    const std::vector<FailCase> fails = {
        {services::AdError{19, "ads.fake", "Shown twice."},
         "App Open Ad failed to show: Code: 19, Domain: ads.fake, Message: Shown twice."},
        {std::nullopt, "App Open Ad failed to show: "},
    };
    for (const FailCase& f : fails) {
        SCOPED_TRACE(f.line);
        auto next = network.fillAppOpen();
        frame();
        appOpen->ShowAdIfAvailable();
        next->failToShow(f.error ? &*f.error : nullptr);
        frame();
        EXPECT_EQ(log.count(engine::LogLevel::Error, f.line), 1);
        EXPECT_FALSE(appOpen->IsShowingAd());
        EXPECT_FALSE(appOpen->IsAdAvailable());
        EXPECT_EQ(network.pendingAppOpenLoads(), 1u);
    }
}

TEST_F(DirectNetworkAds, AnAppOpenPaidEventReachesTheRevenueReportAsADouble) {
    initializeWithAds();
    appOpen->ShowAdIfAvailable();
    appOpenAd->pay(1500);
    ASSERT_EQ(sdk.attribution.impressions.size(), 1u);
    const services::AdImpressionRecord& record = sdk.attribution.impressions[0];
    EXPECT_EQ(record.adPlatform, "Admob");
    EXPECT_EQ(record.mediationPlatform, "Admob");
    EXPECT_EQ(record.adUnitId, kAppOpenUnit);
    EXPECT_EQ(record.adType, 0);
    EXPECT_DOUBLE_EQ(record.ecpm, 1.5);
    EXPECT_EQ(log.countContaining("'APP_OPEN_AD'"), 1);
    EXPECT_EQ(log.countContaining("revenue 1500 USD"), 1);
}

TEST_F(DirectNetworkAds, InterstitialShowsWhenHeldAndOtherwiseAsksForALoad) {
    initialize();
    log.clear();
    // Not loaded yet: nothing shown, a second load requested.
    interstitial->ShowAd();
    EXPECT_EQ(log.count("Interstitial not ready."), 1);
    EXPECT_EQ(network.pendingInterstitialLoads(), 2u);
    EXPECT_TRUE(appOpen->CanShowAdCheck);

    auto first = network.fillInterstitial();
    network.failInterstitial(noFill());
    frame();
    EXPECT_EQ(log.count("Interstitial loaded successfully."), 1);
    EXPECT_EQ(log.count(engine::LogLevel::Error,
                        "Interstitial failed to load: Code: 3, Domain: ads.fake, Message: No fill."),
              1);
    EXPECT_TRUE(interstitial->IsAdAvailable());
    EXPECT_EQ(network.pendingInterstitialLoads(), 0u);  // no retry

    interstitial->ShowAd();
    EXPECT_EQ(sdk.journal.count(std::string("interstitial.show ") + kNetworkInterstitialUnit), 1);
    EXPECT_TRUE(interstitial->IsShowingAd());
    EXPECT_FALSE(interstitial->IsAdAvailable());
    EXPECT_FALSE(appOpen->CanShowAdCheck);
    EXPECT_EQ(log.count("Zumbo App Paused"), 1);

    // Closed: the old ad is destroyed by the next load.
    first->close();
    frame();
    EXPECT_EQ(log.count("Interstitial closed."), 1);
    EXPECT_FALSE(interstitial->IsShowingAd());
    EXPECT_EQ(sdk.journal.count(std::string("interstitial.destroy ") + kNetworkInterstitialUnit),
              1);
    EXPECT_FALSE(interstitial->HoldsAd());
    EXPECT_EQ(network.pendingInterstitialLoads(), 1u);

    // Failed to show, without an error object: the line ends after the colon; a load follows.
    auto second = network.fillInterstitial();
    frame();
    interstitial->ShowAd();
    second->failToShow(nullptr);
    frame();
    EXPECT_EQ(log.count(engine::LogLevel::Error, "Interstitial failed to show: "), 1);
    EXPECT_FALSE(interstitial->IsShowingAd());
    EXPECT_EQ(network.pendingInterstitialLoads(), 1u);
}

TEST_F(DirectNetworkAds, ShowingAgainWhileOnScreenReplacesTheAdInsteadOfStickingAtShowing) {
    initializeWithAds();
    interstitial->ShowAd();
    interstitial->ShowAd();  // the ad on screen is destroyed by the load this starts
    EXPECT_EQ(log.count("Interstitial not ready."), 1);
    EXPECT_FALSE(interstitial->IsShowingAd());
    auto next = network.fillInterstitial();
    frame();
    EXPECT_TRUE(interstitial->IsAdAvailable());
    // The destroyed ad's close, should the SDK still send it, is not heard.
    interstitialAd->close();
    frame();
    EXPECT_EQ(log.count("Interstitial closed."), 0);
}

TEST_F(DirectNetworkAds, TwoRectAdsMakeTwoBannerViewsAndDisablingDestroysTheLastOnly) {
    initialize();
    auto& first = world.createObject("RectAd1");
    first.addComponent<game::RectAd>();
    auto& second = world.createObject("RectAd2");
    second.addComponent<game::RectAd>();
    ASSERT_EQ(network.banners.size(), 2u);
    for (const auto& view : network.banners) {
        EXPECT_EQ(view->adUnitId(), kMrecUnit);
        EXPECT_EQ(view->size(), (services::AdSize{300, 250}));
        EXPECT_EQ(view->position(), services::AdPosition::BottomLeft);
    }
    EXPECT_EQ(sdk.journal.count("banner#1.load"), 1);
    EXPECT_EQ(sdk.journal.count("banner#2.load"), 1);
    EXPECT_EQ(mrec->BannerView(), network.banners[1]);

    first.setActive(false);  // the first object, but the view stored last goes
    EXPECT_FALSE(network.banners[0]->isDestroyed());
    EXPECT_TRUE(network.banners[1]->isDestroyed());
    EXPECT_EQ(mrec->BannerView(), network.banners[1]);  // the field keeps its reference

    first.setActive(true);  // enabled again: a third view
    ASSERT_EQ(network.banners.size(), 3u);
    EXPECT_EQ(sdk.journal.count("banner#3.load"), 1);
    mrec->HideMrec();
    EXPECT_TRUE(network.banners[2]->isDestroyed());
    EXPECT_FALSE(network.banners[0]->isDestroyed());
}

// The second network answers on a thread of its own: initialisation, loads, the paid event and
// the close arrive there; the managers' fields change only on the main thread.
// Counts impressions from any thread.
class CountingAttribution final : public services::Attribution {
public:
    std::atomic<int> impressions{0};
    void preInitialize(const std::string&) override {}
    void initialize(const std::string&, const services::AttributionConfig&) override {}
    void setGdprArea(bool) override {}
    void trackAdImpression(const services::AdImpressionRecord&) override { ++impressions; }
    void trackAdClick(const services::AdClickRecord&) override {}
    void trackCustomEvent(const std::string&, const services::Properties&) override {}
};

TEST(DirectNetworkThreads, CallbacksFromAnotherThreadAreHandledOnTheMainThread) {
    CountingAttribution attribution;
    NetworkRig rig(&attribution);
    engine::LogCapture log;
    rig.frame();
    auto onOtherThread = [](const std::function<void()>& call) { std::thread(call).join(); };
    onOtherThread([&] { rig.network.finishInitialization(); });
    rig.frame();
    std::shared_ptr<FakeAppOpenAd> ad;
    std::shared_ptr<FakeInterstitialAd> inter;
    onOtherThread([&] {
        ad = rig.network.fillAppOpen();
        inter = rig.network.fillInterstitial();
    });
    EXPECT_FALSE(rig.appOpen->IsAdAvailable());  // not before the main thread ran the handler
    rig.frame();
    EXPECT_TRUE(rig.appOpen->IsAdAvailable());
    EXPECT_TRUE(rig.interstitial->IsAdAvailable());

    rig.pauseAndResume(1.0f);
    EXPECT_TRUE(rig.appOpen->IsShowingAd());
    rig.interstitial->ShowAd();
    std::thread worker([&] {
        ad->pay(2500);
        ad->close();
        inter->close();
    });
    for (int i = 0; i < 10; ++i) rig.frame();  // frames run while the worker delivers
    worker.join();
    rig.frame();
    EXPECT_EQ(attribution.impressions.load(), 1);
    EXPECT_FALSE(rig.appOpen->IsShowingAd());
    EXPECT_FALSE(rig.interstitial->IsShowingAd());
    EXPECT_EQ(rig.network.pendingAppOpenLoads(), 1u);
    EXPECT_EQ(rig.network.pendingInterstitialLoads(), 1u);
}

}  // namespace
}  // namespace monetisation_test

namespace monetisation_test {
namespace {

// The ad hub reaches the second network through the hooks its managers register: a show of its
// interstitial, and the hold-back of app-open ads. A second manager that removes itself leaves
// the first one's hook in place; the hooks go with their managers.
TEST_F(DirectNetworkAds, TheHubReachesTheManagersThroughTheirHooksWhileTheyLive) {
    initializeWithAds();
    game::SecondNetworkAds& hooks = game::secondNetworkAds(world);
    ASSERT_TRUE(hooks.showInterstitial);
    ASSERT_TRUE(hooks.pauseAppOpenAds);
    hooks.pauseAppOpenAds();
    EXPECT_FALSE(appOpen->CanShowAdCheck);
    hooks.showInterstitial();
    EXPECT_TRUE(interstitial->IsShowingAd());

    // A second scene: its own interstitial manager takes over the hook; the duplicate app-open
    // manager removes itself and the hook stays the first one's.
    InterstitialAdManager* next = nullptr;
    world.loadSceneNow({"next", [&](engine::World& w) {
                            w.createObject("AppOpenAdManager2").addComponent<AppOpenAdManager>();
                            next = &w.createObject("InterstitialAdManager2")
                                        .addComponent<InterstitialAdManager>();
                        }});
    frame();
    ASSERT_TRUE(hooks.showInterstitial);
    ASSERT_TRUE(hooks.pauseAppOpenAds);
    hooks.showInterstitial();  // nothing loaded yet: the new manager asks for one
    EXPECT_EQ(log.count("Interstitial not ready."), 1);
    world.destroy(next->gameObject());
    frame();
    EXPECT_FALSE(hooks.showInterstitial);
    world.destroy(appOpen->gameObject());
    frame();
    EXPECT_FALSE(hooks.pauseAppOpenAds);
}

}  // namespace
}  // namespace monetisation_test

namespace monetisation_test {
namespace {

// The ad hub and the second network together: a mediated interstitial served by Google holds
// the app-open ad back across the return from the background its ad activity causes; one served
// by another network does not; a low-memory device's interstitial is the second network's.
TEST(DirectNetworkWithHub, AGoogleServedInterstitialHoldsBackTheAppOpenAdAndOthersDoNot) {
    struct Case {
        const char* network;
        bool appOpenShown;
    };
    for (const Case c : {Case{"Google AdMob", false}, Case{"AppLovin", true}}) {
        SCOPED_TRACE(c.network);
        game::MediationHandler* hub = nullptr;
        NetworkRig rig(nullptr, [&](engine::World& w) {
            engine::device(w).setSystemMemoryMB(4096);
            engine::device(w).setInternetReachability(
                engine::NetworkReachability::ViaLocalAreaNetwork);
            hub = &w.createObject("MediationHandler")
                       .addConfiguredComponent<game::MediationHandler>(
                           [](game::MediationHandler& h) {
                               h.ApplovinInterstitialId = kInterstitialUnit;
                           });
        });
        rig.initializeWithAds();
        rig.sdk.mediation.interstitialReady = true;
        engine::LogCapture log;
        hub->ShowInterstitial();
        // The ad activity: the app pauses, the ad is displayed, closes, and the app resumes.
        rig.world.sendApplicationPause(true);
        rig.sdk.mediation.interstitialEvents().displayed.emit(
            kInterstitialUnit, AdFrom(kInterstitialUnit, c.network));
        rig.runFor(2.0f);
        rig.world.sendApplicationPause(false);
        rig.runFor(AppOpenAdManager::ResumeCheckDelaySeconds + 0.05f);
        EXPECT_EQ(log.count(kShowingLine), c.appOpenShown ? 1 : 0);
        EXPECT_EQ(log.count(kResumedLine), c.appOpenShown ? 1 : 0);
    }
}

TEST(DirectNetworkWithHub, ALowMemoryDeviceOnlineShowsTheSecondNetworksInterstitial) {
    game::MediationHandler* hub = nullptr;
    NetworkRig rig(nullptr, [&](engine::World& w) {
        engine::device(w).setSystemMemoryMB(1024);
        engine::device(w).setInternetReachability(
            engine::NetworkReachability::ViaCarrierDataNetwork);
        hub = &w.createObject("MediationHandler").addComponent<game::MediationHandler>();
    });
    rig.initializeWithAds();
    hub->ShowInterstitial();
    EXPECT_EQ(rig.sdk.journal.count(std::string("interstitial.show ") + kNetworkInterstitialUnit),
              1);
    EXPECT_FALSE(rig.appOpen->CanShowAdCheck);  // its own show holds app-open ads back
}

}  // namespace
}  // namespace monetisation_test
