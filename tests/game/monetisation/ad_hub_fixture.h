#pragma once
// The ad hub past its first frame, with the second network's game side stood in for by entries
// in the shared journal, so a test sees the order of calls across both networks.
#include "game/monetisation/second_network_ads.h"
#include "monetisation_fixture.h"

namespace monetisation_test {

inline services::AdInfo AdFrom(const std::string& unit, const std::string& network,
                               double revenue = 0.01) {
    return {unit, "", network, "", revenue};
}

// A hub with the test's ad units in the rig's world, past its first frame, with the second
// network stood in for; the start-up calls are cleared from the journal.
inline game::MediationHandler& StartHubIn(
    Rig& rig, std::function<void(game::MediationHandler&)> configure = {}) {
    game::SecondNetworkAds& second = game::secondNetworkAds(rig.world);
    second.showInterstitial = [&rig] { rig.sdk.journal.add("secondNetwork.showAd"); };
    second.pauseAppOpenAds = [&rig] { rig.sdk.journal.add("secondNetwork.pauseAppOpenAds"); };
    game::MediationHandler* hub = nullptr;
    rig.world.loadSceneNow({"splash", [&](engine::World& w) {
                                hub = &w.createObject("MediationHandler")
                                           .addConfiguredComponent<game::MediationHandler>(
                                               [&](game::MediationHandler& h) {
                                                   h.ApplovinInterstitialId = kInterstitialUnit;
                                                   h.ApplovinBannerId = kBannerUnit;
                                                   h.ApplovinBannerId2 = kBannerUnit2;
                                                   h.ApplovinRewarded = kRewardedUnit;
                                                   if (configure) configure(h);
                                               });
                            }});
    rig.world.step(1.0f / 60.0f);
    rig.sdk.journal.clear();
    return *hub;
}

class AdHubTest : public MonetisationTest {
protected:
    // A hub on a device of `memoryMB` that has run its first frame; the start-up calls are
    // cleared from the journal.
    void startHub(int memoryMB = 4096, bool online = true,
                  std::function<void(game::MediationHandler&)> configure = {}) {
        setDevice(memoryMB, engine::NetworkReachability::ViaLocalAreaNetwork);
        setOnline(online);
        game::SecondNetworkAds& second = game::secondNetworkAds(world);
        second.showInterstitial = [this] { sdk.journal.add("secondNetwork.showAd"); };
        second.pauseAppOpenAds = [this] { sdk.journal.add("secondNetwork.pauseAppOpenAds"); };
        loadScene(std::move(configure));
        frame();
        sdk.journal.clear();
    }

    // Game times of every journal entry with this text.
    std::vector<double> times(const std::string& what) const {
        std::vector<double> out;
        for (const Call& call : sdk.journal.calls())
            if (call.what == what) out.push_back(call.time);
        return out;
    }

    // Runs frames until the journal has `count` entries of `what` or `limit` seconds passed.
    void runUntilCount(const std::string& what, int count, float limit) {
        const double end = world.time().time + limit;
        while (sdk.journal.count(what) < count && world.time().time < end) frame();
    }

    services::FullscreenAdEvents& interstitial() { return sdk.mediation.interstitialEvents(); }
    services::RewardedAdEvents& rewarded() { return sdk.mediation.rewardedEvents(); }
    services::BannerAdEvents& banners() { return sdk.mediation.bannerEvents(); }
};

}  // namespace monetisation_test
