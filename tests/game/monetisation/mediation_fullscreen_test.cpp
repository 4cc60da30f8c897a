/*
 * Checks how game::MediationHandler loads, shows and reports interstitial and rewarded ads. The
 * tests play the SDK: they set the ready flags, emit its events and read the calls that follow
 * from the journal, where the second network's calls land too, so the order between the networks
 * can be compared. For interstitials, the load-side handlers stay subscribed once however often a
 * load is made, while each show adds show-side handlers that one event uses up. Retries and
 * delayed loads need the world to be stepped, since they run on game time.
 */
#include <gtest/gtest.h>

#include "ad_hub_fixture.h"
#include "game/monetisation/ad_reporting.h"

namespace monetisation_test {
namespace {

using services::AdInfo;
using services::ErrorInfo;

// The tolerance for a delay: the world moves in steps of this length, so a load can come up to one
// step after its delay has run out.
constexpr double kFrame = 1.0 / 60.0;
const ErrorInfo kNoFill{services::MediationErrorCode::kNoFill, "No fill", 0, ""};

using MediationFullscreen = AdHubTest;

// Both formats retry a failed load after 2, 4, 8, 16, 32 and then 64 s, for ever, and a load
// that succeeds starts the doubling again.
struct RetryCase {
    // Holds all that differs between the two formats, so that one test body can run the same
    // schedule on both.
    const char* format;
    // The full journal text, unit included, because Journal::count compares whole strings.
    std::string loadCall;
    std::function<void(game::MediationHandler&)> start;
    std::function<void(FakeMediation&)> fail;
    std::function<void(FakeMediation&)> succeed;
    std::function<int(const game::MediationHandler&)> attempts;
};

TEST_F(MediationFullscreen, RetriesFailedLoadsWithADoublingDelayThatASuccessResets) {
    const std::vector<RetryCase> cases = {
        {"interstitial", std::string("mediation.loadInterstitial ") + kInterstitialUnit,
         [](game::MediationHandler& h) { h.LoadInterstitialAds(); },
         [](FakeMediation& m) {
             m.interstitialEvents().loadFailed.emit(kInterstitialUnit, kNoFill);
         },
         [](FakeMediation& m) {
             m.interstitialEvents().loaded.emit(kInterstitialUnit, AdFrom(kInterstitialUnit, "x"));
         },
         [](const game::MediationHandler& h) { return h.InterstitialRetryAttempt(); }},
        {"rewarded", std::string("mediation.loadRewardedAd ") + kRewardedUnit,
         [](game::MediationHandler& h) { h.InitializeRewardedAds(); },
         [](FakeMediation& m) { m.rewardedEvents().loadFailed.emit(kRewardedUnit, kNoFill); },
         [](FakeMediation& m) {
             m.rewardedEvents().loaded.emit(kRewardedUnit, AdFrom(kRewardedUnit, "x"));
         },
         [](const game::MediationHandler& h) { return h.RewardedRetryAttempt(); }},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.format);
        Rig rig;  // each format in a world of its own
        auto& fake = rig.sdk.mediation;
        game::MediationHandler* h = &StartHubIn(rig);
        c.start(*h);
        // An assertion that stops the test, because the helper below takes the last element of the
        // list of loads and needs at least one.
        ASSERT_EQ(rig.sdk.journal.count(c.loadCall), 1);

        // The delay between a failure and the load it schedules.
        const auto failAndWait = [&]() -> double {
            // Counted before the failure is emitted, so the loop ends at the first load that the
            // failure causes.
            const int loadsBefore = rig.sdk.journal.count(c.loadCall);
            const double failedAt = rig.world.time().time;
            c.fail(fake);
            // The limit of 100 s lies above the longest delay of 64 s. If no retry comes, the loop
            // still ends, the last load found is the old one, and the delay comes out as zero or
            // less, which fails the lower bound.
            while (rig.sdk.journal.count(c.loadCall) == loadsBefore &&
                   rig.world.time().time < failedAt + 100)
                rig.world.step(1.0f / 60.0f);
            std::vector<double> loads;
            for (const Call& call : rig.sdk.journal.calls())
                if (call.what == c.loadCall) loads.push_back(call.time);
            // Uses the time stamped in the journal, not the time at which the loop noticed the
            // load.
            return loads.back() - failedAt;
        };
        // The nth failure in a row waits 2^n seconds with n held at 6: the sixth gives 64, and the
        // seventh and eighth also give 64 where plain doubling would give 128 and 256.
        for (double expected : {2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 64.0, 64.0}) {
            const double delay = failAndWait();
            // The small margins absorb rounding from adding up many steps of 1/60 s.
            EXPECT_GE(delay, expected - 1e-6);
            EXPECT_LT(delay, expected + kFrame + 1e-4);
        }
        EXPECT_EQ(c.attempts(*h), 8);  // the counter itself is not capped
        c.succeed(fake);
        EXPECT_EQ(c.attempts(*h), 0);
        // The ninth failure overall but the first since the success, so it waits 2 s and not 64.
        const double delay = failAndWait();
        EXPECT_GE(delay, 2.0 - 1e-6);
        EXPECT_LT(delay, 2.0 + kFrame + 1e-4);
    }
}

// Loading twice would leave two of each handler if a load only added its own, and one failure
// would then schedule two retries.
TEST_F(MediationFullscreen, EveryInterstitialLoadLeavesOneSubscriptionOfEachLoadSideHandler) {
    startHub();
    hub->LoadInterstitialAds();
    hub->LoadInterstitialAds();
    // No ad is ready yet, so both loads reach the SDK; a load still under way does not hold back
    // the next.
    EXPECT_EQ(sdk.journal.count(std::string("mediation.loadInterstitial ") + kInterstitialUnit), 2);
    EXPECT_EQ(interstitial().loaded.count({hub, "OnInterstitialLoadedEvent"}), 1u);
    EXPECT_EQ(interstitial().loadFailed.count({hub, "OnInterstitialFailedEvent"}), 1u);
    EXPECT_EQ(interstitial().displayFailed.count({hub, "InterstitialFailedToDisplayEvent"}), 1u);

    sdk.mediation.interstitialReady = true;  // a ready ad is not loaded again
    hub->LoadInterstitialAds();
    EXPECT_EQ(sdk.journal.count(std::string("mediation.loadInterstitial ") + kInterstitialUnit), 2);

    // A display failure loads again at once.
    sdk.mediation.interstitialReady = false;
    sdk.journal.clear();
    interstitial().displayFailed.emit(kInterstitialUnit, kNoFill, AdFrom(kInterstitialUnit, "x"));
    EXPECT_EQ(
        sdk.journal.texts(),
        std::vector<std::string>{std::string("mediation.loadInterstitial ") + kInterstitialUnit});
    // The reload ran while this same event was being emitted, and the handler must still end up
    // subscribed exactly once.
    EXPECT_EQ(interstitial().displayFailed.count({hub, "InterstitialFailedToDisplayEvent"}), 1u);
}

// Memory is checked first, then reachability, then readiness. The first case has a ready ad and
// still goes to the second network, and the offline case has none ready and still makes no load.
TEST_F(MediationFullscreen, ShowInterstitialPicksTheNetworkByMemoryReachabilityAndReadiness) {
    const std::string load = std::string("mediation.loadInterstitial ") + kInterstitialUnit;
    const std::string show = std::string("mediation.showInterstitial ") + kInterstitialUnit;
    struct Case {
        const char* name;
        int memoryMB;
        bool online;
        bool ready;
        // Compared as a whole and in order, so the load has to come after the second network's ad.
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"low memory: only the second network", 2047, true, true, {"secondNetwork.showAd"}},
        {"low memory offline: nothing", 2047, false, true, {}},
        {"offline: nothing, no load", 4096, false, false, {}},
        {"not ready: second network first, then a load",
         4096,
         true,
         false,
         {"secondNetwork.showAd", load}},
        {"ready: the mediated ad", 4096, true, true, {show}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.memoryMB, c.online ? engine::NetworkReachability::ViaCarrierDataNetwork
                                     : engine::NetworkReachability::NotReachable);
        game::MediationHandler& h = StartHubIn(rig);
        rig.sdk.mediation.interstitialReady = c.ready;
        // Nothing was loaded beforehand, so a load in the journal can only come from this call.
        h.ShowInterstitial();
        EXPECT_EQ(rig.sdk.journal.texts(), c.calls);
    }
}

// Either word is enough by itself, as "AdMob" and "Google" show, but the lower-case spellings do
// not count.
TEST_F(MediationFullscreen, GoogleServedInterstitialsHoldBackAppOpenAdsByACaseSensitiveTest) {
    struct Case {
        const char* network;
        bool holdsBack;
    };
    const std::vector<Case> cases = {
        {"Google AdMob", true}, {"AdMob", true},   {"Google", true},
        {"admob", false},       {"google", false}, {"AppLovin", false},
    };
    startHub();
    sdk.mediation.interstitialReady = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        sdk.journal.clear();
        // Subscribes the displayed handler anew for each case, because the event uses it up.
        hub->ShowInterstitial();
        interstitial().displayed.emit(kInterstitialUnit, AdFrom(kInterstitialUnit, c.network));
        EXPECT_EQ(sdk.journal.count("secondNetwork.pauseAppOpenAds"), c.holdsBack ? 1 : 0);
        // The cases share one hub, so a handler left behind would run again in the next case and
        // "AdMob" would pause twice instead of once.
        EXPECT_EQ(interstitial().displayed.count({hub, "OnInterstitialDisplayed"}), 0u);
    }
}

TEST_F(MediationFullscreen, EachShowSubscribesTheShowSideOnceSoTwoShowsReportOneClickTwice) {
    startHub();
    sdk.mediation.interstitialReady = true;
    hub->ShowInterstitial();
    hub->ShowInterstitial();
    const AdInfo ad = AdFrom(kInterstitialUnit, "AppLovin", 0.02);

    interstitial().clicked.emit(kInterstitialUnit, ad);
    // One click, two subscriptions, two records. The same doubling explains the impressions and
    // the tally further down.
    ASSERT_EQ(sdk.attribution.clicks.size(), 2u);
    for (const auto& click : sdk.attribution.clicks) {
        EXPECT_EQ(click.adType, game::AdTypeCode::Interstitial);
        EXPECT_EQ(click.adUnitId, kInterstitialUnit);
    }
    interstitial().clicked.emit(kInterstitialUnit, ad);  // both subscriptions were used up
    EXPECT_EQ(sdk.attribution.clicks.size(), 2u);

    interstitial().revenuePaid.emit(kInterstitialUnit, ad);
    ASSERT_EQ(sdk.attribution.impressions.size(), 2u);
    EXPECT_EQ(sdk.attribution.impressions[0].adType, game::AdTypeCode::Interstitial);
    EXPECT_EQ(hub->Tally().interstitialImpressions, 2);
    // One paid event of 0.02 is added by both subscriptions: 2 x 0.02 = 0.04.
    EXPECT_DOUBLE_EQ(hub->Tally().revenueUsd, 0.04);

    // Hidden: the next load comes 1 s later, once per show.
    sdk.mediation.interstitialReady = false;
    sdk.journal.clear();
    // The ready flag had to be turned off first: a load is skipped while an ad is ready, so with
    // the flag on neither delayed load would reach the SDK.
    interstitial().hidden.emit(kInterstitialUnit, ad);
    const std::string load = std::string("mediation.loadInterstitial ") + kInterstitialUnit;
    // Stops just short of the 1 s delay; the next run reaches 1.05 s and passes it.
    runFor(0.95f);
    EXPECT_EQ(sdk.journal.count(load), 0);
    runFor(0.1f);
    EXPECT_EQ(sdk.journal.count(load), 2);  // the second finds the first loading and loads anyway
    EXPECT_EQ(interstitial().hidden.size(), 0u);
}

TEST_F(MediationFullscreen, ARewardWithNoCallbackOnlySetsTheTimeScaleToOne) {
    startHub();
    hub->InitializeRewardedAds();
    // A stopped game, so that the return to 1 can be seen.
    world.time().timeScale = 0.0f;
    sdk.journal.clear();
    rewarded().receivedReward.emit(kRewardedUnit, {"coins", 1}, AdFrom(kRewardedUnit, "AppLovin"));
    EXPECT_EQ(world.time().timeScale, 1.0f);
    // The reward by itself starts no new load and tracks nothing.
    EXPECT_TRUE(sdk.journal.texts().empty());
}

TEST_F(MediationFullscreen, ACallbackSurvivesADisplayFailureAndRunsOnceOnTheNextReward) {
    startHub();
    hub->InitializeRewardedAds();
    sdk.mediation.rewardedReady = true;
    int first = 0, second = 0;
    const AdInfo ad = AdFrom(kRewardedUnit, "AppLovin");
    const services::Reward reward{"coins", 1};

    hub->ShowRewardedVideo([&] { ++first; });
    sdk.journal.clear();
    // The reload comes at once and even though rewardedReady is still true; an interstitial load
    // would be skipped in that state.
    rewarded().displayFailed.emit(kRewardedUnit, kNoFill, ad);
    EXPECT_EQ(sdk.journal.texts(),
              std::vector<std::string>{std::string("mediation.loadRewardedAd ") + kRewardedUnit});
    EXPECT_EQ(first, 0);
    // No new show was made, so the callback that runs here is the one kept from the show that
    // failed.
    rewarded().receivedReward.emit(kRewardedUnit, reward, ad);
    EXPECT_EQ(first, 1);
    rewarded().receivedReward.emit(kRewardedUnit, reward, ad);  // cleared once it ran
    EXPECT_EQ(first, 1);

    // A later show replaces a callback that has not run yet.
    hub->ShowRewardedVideo([&] { ++first; });
    // The failure leaves the callback waiting, which gives the next show something to replace.
    rewarded().displayFailed.emit(kRewardedUnit, kNoFill, ad);
    hub->ShowRewardedVideo([&] { ++second; });
    rewarded().receivedReward.emit(kRewardedUnit, reward, ad);
    // Still 1 from the first round: the replaced callback did not run.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    rewarded().clicked.emit(kRewardedUnit, ad);
    rewarded().revenuePaid.emit(kRewardedUnit, ad);
    // Three shows came before this click and it is still reported once. Rewarded shows do not add
    // a report subscription each time, as interstitial shows do.
    ASSERT_EQ(sdk.attribution.clicks.size(), 1u);
    EXPECT_EQ(sdk.attribution.clicks[0].adType, game::AdTypeCode::RewardedMediated);
    ASSERT_EQ(sdk.attribution.impressions.size(), 1u);
    EXPECT_EQ(sdk.attribution.impressions[0].adType, game::AdTypeCode::RewardedMediated);
    EXPECT_EQ(hub->Tally().rewardedImpressions, 1);
}

// A callback is kept only when the ad is really shown. In the "not ready" case a load starts, but
// the callback does not wait for it.
TEST_F(MediationFullscreen, ARewardedShowThatCannotHappenDropsItsCallback) {
    const std::string load = std::string("mediation.loadRewardedAd ") + kRewardedUnit;
    const std::string show = std::string("mediation.showRewardedAd ") + kRewardedUnit;
    struct Case {
        const char* name;
        int memoryMB;
        bool online;
        bool ready;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"low memory", 2047, true, true, {}},
        {"offline", 4096, false, true, {}},
        {"not ready: a load instead", 4096, true, false, {load}},
        {"ready", 4096, true, true, {show}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.memoryMB, c.online ? engine::NetworkReachability::ViaLocalAreaNetwork
                                     : engine::NetworkReachability::NotReachable);
        game::MediationHandler& h = StartHubIn(rig);
        h.InitializeRewardedAds();
        // Removes the load made by InitializeRewardedAds, so the comparison sees only what the
        // show caused.
        rig.sdk.journal.clear();
        rig.sdk.mediation.rewardedReady = c.ready;
        int rewards = 0;
        h.ShowRewardedVideo([&] { ++rewards; });
        EXPECT_EQ(rig.sdk.journal.texts(), c.calls);
        // Emitted in every case, even where no ad was shown, because a callback kept by mistake
        // would run here and be counted.
        rig.sdk.mediation.rewardedEvents().receivedReward.emit(kRewardedUnit, {"coins", 1},
                                                               AdFrom(kRewardedUnit, "AppLovin"));
        // Works out to 1 for the last case alone: the others each miss one condition, for example
        // 2047 is below 2048.
        EXPECT_EQ(rewards, c.ready && c.online && c.memoryMB >= 2048 ? 1 : 0);
    }
}

}  // namespace
}  // namespace monetisation_test
