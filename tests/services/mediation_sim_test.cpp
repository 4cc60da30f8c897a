/*
 * Runs the simulated mediation SDK through scripted scenarios and checks its loads, shows,
 * rewards, banners and error codes. A test subscribes its handlers, usually sets the key and
 * initialises, then steps the world, because results come as later events and not as return
 * values. Random choices such as fill, latency, network and revenue come from the scenario's
 * ranges and the seed, so one seed gives the same outcomes again. Handlers here write to plain
 * variables without locks, since these events are delivered on the main thread.
 */
#include "services/sim/mediation_sim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/services/sim_world.h"

namespace {

using pacerun_test::SimWorld;
using services::AdInfo;
using services::ErrorInfo;

const std::string kKey(86, 'k');

// One load outcome as the game's handlers see it.
struct Outcome {
    std::string unit;
    bool filled = false;
    int code = 0;
    std::string network;
    double revenue = 0;
    double at = 0;  // game time of the event
    // Compares every field, the revenue and time as exact doubles too, so a replay has to match to
    // the last bit and not just roughly.
    bool operator==(const Outcome&) const = default;
};

// Starts the SDK, then loads `units` interstitials at once and collects the outcomes.
std::vector<Outcome> loadMany(SimWorld& sim, int units) {
    std::vector<Outcome> outcomes;
    services::AdMediation& sdk = sim->mediation();
    auto& events = sdk.interstitialEvents();
    events.loaded.add({&outcomes, "loaded"}, [&](const std::string& unit, const AdInfo& info) {
        outcomes.push_back({unit, true, 0, info.networkName, info.revenue, sim.now()});
    });
    events.loadFailed.add({&outcomes, "failed"}, [&](const std::string& unit, const ErrorInfo& e) {
        outcomes.push_back({unit, false, e.code, "", 0, sim.now()});
    });
    sdk.setSdkKey(kKey);
    sdk.initializeSdk();
    // EXPECT and not ASSERT, here and in showRewarded: the ASSERT macros return without a value,
    // which does not compile in a function that returns a vector.
    EXPECT_TRUE(sim.runUntil([&] { return sdk.isInitialized(); }));
    // Each load has its own unit name, from unit0-of-test upwards, so all of them can be pending
    // at once and outcomes can be told apart.
    for (int i = 0; i < units; ++i) sdk.loadInterstitial("unit" + std::to_string(i) + "-of-test");
    EXPECT_TRUE(sim.runUntil([&] { return static_cast<int>(outcomes.size()) == units; }));
    return outcomes;
}

// The two revenue ranges do not overlap, so an amount paired with the wrong network would be
// noticed.
constexpr const char* kHalfFill = R"({"mediation": {"initSeconds": 0.5, "interstitial": {
    "fillRate": 0.5, "latency": [1, 3], "loadErrorCodes": [204, -5001],
    "networks": [{"name": "AppLovin", "weight": 1, "revenue": [0.01, 0.02]},
                 {"name": "Google AdMob", "weight": 1, "revenue": [0.03, 0.04]}]}}})";

TEST(MediationSim, FillsLatenciesNetworksAndRevenueFollowTheScenarioAndReplayFromTheSeed) {
    SimWorld first(kHalfFill, 7);
    const std::vector<Outcome> a = loadMany(first, 40);
    SimWorld again(kHalfFill, 7);
    EXPECT_EQ(loadMany(again, 40), a);  // same seed, same run
    SimWorld other(kHalfFill, 8);
    // A different seed has to change the outcomes; otherwise the match above would also hold for a
    // simulator that ignored its seed.
    EXPECT_NE(loadMany(other, 40), a);

    int filled = 0;
    for (const Outcome& o : a) {
        SCOPED_TRACE(o.unit);
        // Initialising takes 0.5 s, so an outcome at 2.1 s had a latency of 1.6 s. The small
        // margins below leave room for events that are seen only on whole frames.
        const double latency = o.at - 0.5;  // loads were asked for once the SDK was up
        EXPECT_GE(latency, 1.0 - 0.05);
        EXPECT_LE(latency, 3.0 + 0.1);
        if (o.filled) {
            ++filled;
            if (o.network == "AppLovin") {
                EXPECT_GE(o.revenue, 0.01);
                EXPECT_LE(o.revenue, 0.02);
            } else {
                EXPECT_EQ(o.network, "Google AdMob");
                EXPECT_GE(o.revenue, 0.03);
                EXPECT_LE(o.revenue, 0.04);
            }
        } else {
            EXPECT_TRUE(o.code == 204 || o.code == -5001) << o.code;
        }
    }
    // The bounds are wide around the expected 20, and with a fixed seed the number is the same in
    // each run.
    EXPECT_GT(filled, 8);  // about half of 40
    EXPECT_LT(filled, 32);
}

TEST(MediationSim, AnOfflineLoadFailsWithNoNetworkAndEventsComeOnTheMainThreadLater) {
    SimWorld sim(R"({"mediation": {"initSeconds": 0}})");
    services::AdMediation& sdk = sim->mediation();
    sdk.setSdkKey(kKey);
    sdk.initializeSdk();
    ASSERT_TRUE(sim.runUntil([&] { return sdk.isInitialized(); }));
    // The connection goes only after initialisation, so it is the load alone that meets the
    // missing network.
    engine::device(sim.world).setInternetReachability(engine::NetworkReachability::NotReachable);
    std::vector<int> codes;
    std::thread::id thread;
    sdk.interstitialEvents().loadFailed.add({nullptr, "failed"},
                                            [&](const std::string&, const ErrorInfo& e) {
                                                codes.push_back(e.code);
                                                thread = std::this_thread::get_id();
                                            });
    sdk.loadInterstitial("interstitial-unit");
    EXPECT_TRUE(codes.empty());  // never inside the call
    ASSERT_TRUE(sim.runUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<int>{services::MediationErrorCode::kNoNetwork});
    EXPECT_EQ(thread, sim.mainThread);
}

TEST(MediationSim, WithoutAKeyTheSdkNeverInitialises) {
    SimWorld sim(R"({"mediation": {"initSeconds": 0.1}})");
    int initialised = 0;
    sim->mediation().sdkInitialized().add({nullptr, "h"}, [&](const auto&) { ++initialised; });
    sim->mediation().initializeSdk();
    // 5 s is far beyond the 0.1 s that initialising takes, so a count of 0 means it never happened
    // and is not merely late.
    sim.run(5);
    EXPECT_EQ(initialised, 0);
    EXPECT_FALSE(sim->mediation().sdkConfiguration());
}

TEST(MediationSim, TheConsentGeographyComesWithTheInitialisationAfterItsDelay) {
    const std::pair<const char*, services::ConsentGeography> cases[] = {
        {"gdpr", services::ConsentGeography::Gdpr},
        {"other", services::ConsentGeography::Other},
        {"unknown", services::ConsentGeography::Unknown},
    };
    for (const auto& [name, geography] : cases) {
        SCOPED_TRACE(name);
        // A new world for each geography, so no case starts with an SDK that is already
        // initialised.
        SimWorld sim(std::string(R"({"mediation": {"initSeconds": 2, "consentGeography": ")") +
                     name + "\"}}");
        // A negative time means that the event has not come yet; the wait below ends at the first
        // value of 0 or more.
        double at = -1;
        services::ConsentGeography seen{};
        sim->mediation().sdkInitialized().add({nullptr, "h"},
                                              [&](const services::SdkConfiguration& c) {
                                                  at = sim.now();
                                                  seen = c.consentFlowUserGeography;
                                              });
        sim->mediation().setSdkKey(kKey);
        sim->mediation().initializeSdk();
        ASSERT_TRUE(sim.runUntil([&] { return at >= 0; }));
        EXPECT_NEAR(at, 2.0, 0.05);
        EXPECT_EQ(seen, geography);
        // The configuration stays readable after the event, so code that subscribes too late can
        // still get the same geography.
        EXPECT_EQ(sim->mediation().sdkConfiguration()->consentFlowUserGeography, geography);
    }
}

// The events of one show, by name, in delivery order.
std::vector<std::string> showRewarded(const std::string& rewardOrder) {
    // The reward order is placed straight into the JSON text. Fill rate 1 and click rate 0 keep
    // failed loads and chance clicks out of the event list.
    SimWorld sim(R"({"mediation": {"initSeconds": 0, "rewardOrder": ")" + rewardOrder +
                 R"(", "rewarded": {"fillRate": 1, "latency": 0.5, "showSeconds": 4,
                                     "clickRate": 0}}})");
    services::AdMediation& sdk = sim->mediation();
    std::vector<std::string> seen;
    auto& events = sdk.rewardedEvents();
    // Builds a handler for streams that pass a unit and an AdInfo. It keeps only the pointer to
    // the name, which is fine for the string literals passed here.
    auto note = [&](const char* name) {
        return [&seen, name](const std::string&, const AdInfo&) { seen.push_back(name); };
    };
    events.displayed.add({nullptr, "d"}, note("displayed"));
    events.revenuePaid.add({nullptr, "r"}, note("revenuePaid"));
    events.hidden.add({nullptr, "h"}, note("hidden"));
    // This stream also passes the reward, so the handler from note() does not fit it.
    events.receivedReward.add({nullptr, "w"}, [&](const std::string&, const services::Reward&,
                                                  const AdInfo&) { seen.push_back("reward"); });
    sdk.setSdkKey(kKey);
    sdk.initializeSdk();
    EXPECT_TRUE(sim.runUntil([&] { return sdk.isInitialized(); }));
    sdk.loadRewardedAd("rewarded-unit");
    EXPECT_TRUE(sim.runUntil([&] { return sdk.isRewardedAdReady("rewarded-unit"); }));
    sdk.showRewardedAd("rewarded-unit");
    EXPECT_FALSE(sdk.isRewardedAdReady("rewarded-unit"));  // spent by the show
    // Long enough for the 4 s show and for a reward that comes after the ad is hidden.
    sim.run(6);
    return seen;
}

TEST(MediationSim, TheRewardComesBeforeOrAfterHiddenOrNotAtAllAsScripted) {
    using V = std::vector<std::string>;
    EXPECT_EQ(showRewarded("beforeHidden"), (V{"displayed", "revenuePaid", "reward", "hidden"}));
    EXPECT_EQ(showRewarded("afterHidden"), (V{"displayed", "revenuePaid", "hidden", "reward"}));
    // With no reward the other three events still come, in the same order, so a game must not wait
    // for a reward to know that the ad has ended.
    EXPECT_EQ(showRewarded("missing"), (V{"displayed", "revenuePaid", "hidden"}));
}

TEST(MediationSim, ShowingWithoutAReadyAdFailsToDisplay) {
    SimWorld sim(R"({"mediation": {"initSeconds": 0}})");
    std::vector<int> codes;
    sim->mediation().interstitialEvents().displayFailed.add(
        {nullptr, "f"},
        [&](const std::string&, const ErrorInfo& e, const AdInfo&) { codes.push_back(e.code); });
    // Called through the AdMediation interface. Nothing has been initialised or loaded, so there
    // is no ad to show, and the error comes as an event once the world runs.
    static_cast<services::AdMediation&>(sim->mediation()).showInterstitial("interstitial-unit");
    sim.run(0.5);
    EXPECT_EQ(codes, std::vector<int>{services::MediationErrorCode::kFullscreenAdNotReady});
}

TEST(MediationSim, ABannerLoadsHiddenPaysWhenShownAndRefreshes) {
    SimWorld sim(R"({"mediation": {"initSeconds": 0, "banner": {"fillRate": 1, "latency": 1,
                     "refreshSeconds": 10, "clickRate": 0}}})");
    services::AdMediation& sdk = sim->mediation();
    int loaded = 0;
    int paid = 0;
    sdk.bannerEvents().loaded.add({nullptr, "l"}, [&](const auto&, const auto&) { ++loaded; });
    sdk.bannerEvents().revenuePaid.add({nullptr, "p"}, [&](const auto&, const auto&) { ++paid; });
    sdk.setSdkKey(kKey);
    sdk.initializeSdk();
    ASSERT_TRUE(sim.runUntil([&] { return sdk.isInitialized(); }));
    // Creating the banner starts its first load, without a call to show it; with a latency of 1 s
    // the fill falls within the 2 s that follow.
    sdk.createBanner("banner-unit-one", services::BannerPosition::TopCenter);
    sim.run(2);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(paid, 0);  // hidden: no impression
    EXPECT_FALSE(sim->mediation().bannerVisible("banner-unit-one"));
    sdk.showBanner("banner-unit-one");
    sim.run(1);
    // The payment belongs to the ad that had already loaded while hidden: `loaded` has not been
    // raised by showing it.
    EXPECT_EQ(paid, 1);
    // 2 + 1 + 10 makes 13 s since the banner was created: time for the first fill and for one 10 s
    // refresh with its 1 s latency, but not for a second refresh. The banner is visible now, so
    // the refreshed ad pays as well.
    sim.run(10);  // one refresh
    EXPECT_EQ(loaded, 2);
    EXPECT_EQ(paid, 2);
    sdk.destroyBanner("banner-unit-one");
    // 20 s would hold at least one more refresh, so an unchanged count shows that destroying the
    // banner stopped them.
    sim.run(20);
    EXPECT_EQ(loaded, 2);
}

}  // namespace
