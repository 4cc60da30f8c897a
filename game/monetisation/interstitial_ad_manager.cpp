// The second network's interstitial: load, show and the handlers that load the next one.
#include "game/monetisation/interstitial_ad_manager.h"

#include <optional>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/monetisation/app_open_ad_manager.h"
#include "game/monetisation/main_thread_handler.h"
#include "game/monetisation/second_network_ads.h"
#include "services/service_set.h"

namespace game {

namespace {

// Runs one interstitial through a repeating cycle. LoadAd drops the held ad and requests another;
// the completion reaches OnAdLoaded on the main thread, which stores the ad and subscribes to its
// events. ShowAd puts it on screen, and the closed or failed event leads back to LoadAd. Nothing
// here loads on waking, so the first load starts with an outside call to LoadAd or with a ShowAd
// that finds nothing held.
constexpr services::HandlerKey kClosedKey(const void* owner) { return {owner, "OnAdClosed"}; }
constexpr services::HandlerKey kFailedKey(const void* owner) { return {owner, "OnAdFailedToShow"}; }

}  // namespace

void InterstitialAdManager::Awake() {
    // A second component finds the instance taken and destroys its own object. It leaves
    // _registered false, so its OnDestroy does not clear the hook that belongs to the first one.
    if (!claimInstance()) {
        world().destroy(gameObject());
        return;
    }
    _registered = true;
    secondNetworkAds(world()).showInterstitial = [this] { ShowAd(); };
}

void InterstitialAdManager::OnDestroy() {
    Unsubscribe();
    if (_registered) secondNetworkAds(world()).showInterstitial = nullptr;
}

void InterstitialAdManager::LoadAd() {
    engine::log::info("Requesting Interstitial Ad...");
    if (_interstitialAd) {
        // Must come before the reset: Unsubscribe reaches the handlers through _interstitialAd and
        // does nothing once that is null.
        Unsubscribe();
        _interstitialAd->destroy();
        _interstitialAd.reset();
        // A destroyed ad never reports its close: were it still on screen, the flag would hold
        // every later show back for the rest of the scene.
        _isShowingAd = false;
    }
    services::AdNetwork* network = services::serviceSet(world()).adNetwork;
    if (!network) return;
    network->loadInterstitialAd(
        _adUnitId, services::AdRequest{},
        onMainThread(engine::Ref<InterstitialAdManager>(this), world().mainThreadQueue().poster(),
                     [](std::shared_ptr<services::InterstitialAd> ad,
                        std::optional<services::AdError> error) {
                         // Mutable because the ad is moved on into OnAdLoaded; a const closure
                         // could only copy the pointer.
                         return [ad = std::move(ad), error = std::move(error)](
                                    InterstitialAdManager& manager) mutable {
                             if (error || !ad) {
                                 engine::log::error("Interstitial failed to load: " +
                                                    (error ? error->text() : std::string()));
                                 // Nothing is held now and no retry is scheduled; the next ShowAd
                                 // finds no ad and starts a new load.
                                 return;
                             }
                             manager.OnAdLoaded(std::move(ad));
                         };
                     }));
}

void InterstitialAdManager::OnAdLoaded(std::shared_ptr<services::InterstitialAd> ad) {
    _interstitialAd = std::move(ad);
    RegisterEventHandlers(_interstitialAd);
    engine::log::info("Interstitial loaded successfully.");
}

void InterstitialAdManager::RegisterEventHandlers(
    const std::shared_ptr<services::InterstitialAd>& ad) {
    engine::Ref<InterstitialAdManager> self = this;
    engine::MainThreadPoster post = world().mainThreadQueue().poster();
    ad->fullScreenContentClosed().add(kClosedKey(this), onMainThread(self, post, [] {
        return [](InterstitialAdManager& manager) { manager.OnAdClosed(); };
    }));
    ad->fullScreenContentFailed().add(
        kFailedKey(this), onMainThread(self, post, [](const services::AdError* error) {
            // The error is copied by value on the delivering thread because the pointer ends with
            // the event. A null pointer becomes an empty optional and reaches OnAdFailedToShow as
            // null again.
            std::optional<services::AdError> copy;
            if (error) copy = *error;
            return [copy = std::move(copy)](InterstitialAdManager& manager) {
                manager.OnAdFailedToShow(copy ? &*copy : nullptr);
            };
        }));
}

void InterstitialAdManager::OnAdClosed() {
    engine::log::info("Interstitial closed.");
    _isShowingAd = false;
    // Runs from the main-thread queue, so the closed ad is destroyed outside its own callback.
    LoadAd();
}

void InterstitialAdManager::OnAdFailedToShow(const services::AdError* error) {
    engine::log::error("Interstitial failed to show: " + (error ? error->text() : std::string()));
    _isShowingAd = false;
    LoadAd();
}

void InterstitialAdManager::ShowAd() {
    if (!_interstitialAd || _isShowingAd) {
        engine::log::info("Interstitial not ready.");
        LoadAd();
        return;
    }
    // Set before show, so the flag is already up when a closed or failed event comes back to clear
    // it.
    _isShowingAd = true;
    // The hold starts before the interstitial appears. Without an app-open manager in the world
    // there is nothing to hold back.
    if (AppOpenAdManager* appOpen = AppOpenAdManager::Instance(world())) appOpen->PauseAppOpenAds();
    _interstitialAd->show();
}

void InterstitialAdManager::Unsubscribe() {
    if (!_interstitialAd) return;
    _interstitialAd->fullScreenContentClosed().remove(kClosedKey(this));
    _interstitialAd->fullScreenContentFailed().remove(kFailedKey(this));
}

}  // namespace game
