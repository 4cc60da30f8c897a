#pragma once
// The second ad network's interstitial: keeps one loaded and shows it on request (the pre-game
// interstitial, and the stand-in for the mediated one on low-memory devices or when none is
// ready). A show holds app-open ads back. Lives with the scene that holds it; reached through
// Instance, and by the ad hub through secondNetworkAds(world).showInterstitial. Runs on every device, whatever the low-memory mode.
//
// Threads: the network's load completion and the ad's closed and failed events are handed to the
// main thread through the world's main-thread queue; the fields are touched only there.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/single_instance.h"
#include "services/ad_network.h"

namespace game {

class InterstitialAdManager : public engine::Component,
                              public engine::SingleInstance<InterstitialAdManager> {
public:
    std::string _adUnitId;  // set in the scene; no default

    void Awake() override;
    void OnDestroy() override;

    // Destroys the held interstitial, if any, and requests a new one; no retry on failure.
    void LoadAd();
    void RegisterEventHandlers(const std::shared_ptr<services::InterstitialAd>& ad);
    // An ad is held and not on screen.
    bool IsAdAvailable() const { return _interstitialAd && !_isShowingAd; }
    // Shows the held ad and holds app-open ads back; with none ready, logs and starts a load.
    void ShowAd();

    // --- state, for tests and the developer overlay
    bool IsShowingAd() const { return _isShowingAd; }
    bool HoldsAd() const { return _interstitialAd != nullptr; }

private:
    void OnAdLoaded(std::shared_ptr<services::InterstitialAd> ad);
    void OnAdClosed();
    void OnAdFailedToShow(const services::AdError* error);
    void Unsubscribe();

    std::shared_ptr<services::InterstitialAd> _interstitialAd;
    bool _isShowingAd = false;
    bool _registered = false;  // this one is the instance the ad hub calls
};

}  // namespace game
