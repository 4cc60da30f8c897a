// The app-open ad's start-up, load, show and hold-back rules.
#include "game/monetisation/app_open_ad_manager.h"

#include <optional>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/monetisation/interstitial_ad_manager.h"
#include "game/monetisation/main_thread_handler.h"
#include "game/monetisation/second_network_ads.h"
#include "services/service_set.h"

namespace game {

namespace {

// Owner and name together identify a handler, so Unsubscribe can build the same key again and
// remove exactly what this object added.
constexpr services::HandlerKey kClosedKey(const void* owner) { return {owner, "OnAdClosed"}; }
constexpr services::HandlerKey kFailedKey(const void* owner) { return {owner, "OnAdFailedToShow"}; }
constexpr services::HandlerKey kPaidKey(const void* owner) { return {owner, "OnAdPaid"}; }

}  // namespace

void AppOpenAdManager::Awake() {
    _attribution = services::serviceSet(world()).attribution;
    // The name must match the one PauseAppOpenAds passes to invoke.
    registerInvokable("ResumeAppOpenAds", [this] { ResumeAppOpenAds(); });
}

void AppOpenAdManager::Start() {
    // A duplicate destroys itself before it registers anything, so the first instance's hook stays
    // in place.
    if (!claimInstance()) {
        world().destroy(gameObject());
        return;
    }
    world().dontDestroyOnLoad(gameObject());
    _registered = true;
    // The hook captures this object, so OnDestroy has to clear it.
    secondNetworkAds(world()).pauseAppOpenAds = [this] { PauseAppOpenAds(); };
    services::AdNetwork* network = services::serviceSet(world()).adNetwork;
    if (!network) return;
    // The SDK may answer on another thread and after this object is gone. The callback therefore
    // only posts, and the reference is tested on the main thread.
    engine::Ref<AppOpenAdManager> self = this;
    engine::MainThreadPoster post = world().mainThreadQueue().poster();
    network->initialize([self, post](const services::InitializationStatus&) {
        post([self] {
            if (self) self->OnInitializationComplete();
        });
    });
}

void AppOpenAdManager::OnDestroy() {
    Unsubscribe();
    // A duplicate never set _registered, so its destruction does not remove the hook of the
    // instance that stays.
    if (_registered) secondNetworkAds(world()).pauseAppOpenAds = nullptr;
}

void AppOpenAdManager::OnInitializationComplete() {
    engine::log::info("Second ad network SDK initialised");
    LoadAd();
    // The interstitial's load is started from here too, so that it comes after the SDK's
    // initialisation.
    if (InterstitialAdManager* interstitials = InterstitialAdManager::Instance(world()))
        interstitials->LoadAd();
}

void AppOpenAdManager::LoadAd() {
    engine::log::info("Requesting App Open Ad...");
    services::AdNetwork* network = services::serviceSet(world()).adNetwork;
    if (!network) return;
    engine::Ref<AppOpenAdManager> self = this;
    engine::MainThreadPoster post = world().mainThreadQueue().poster();
    network->loadAppOpenAd(
        _adUnitId, services::AdRequest{},
        [self, post](std::shared_ptr<services::AppOpenAd> ad,
                     std::optional<services::AdError> error) {
            // Mutable, so that the ad can be moved on to OnAdLoaded instead of copied.
            post([self, ad = std::move(ad), error = std::move(error)]() mutable {
                AppOpenAdManager* manager = self.get();
                if (!manager) return;
                // An answer with neither an ad nor an error also counts as a failure and is logged
                // without a reason.
                if (error || !ad) {
                    engine::log::error("App Open Ad failed to load: " +
                                       (error ? error->text() : std::string()));
                    return;
                }
                manager->OnAdLoaded(std::move(ad));
            });
        });
}

void AppOpenAdManager::OnAdLoaded(std::shared_ptr<services::AppOpenAd> ad) {
    engine::log::info("App Open Ad loaded successfully.");
    _appOpenAd = ad;
    // The handlers hold no reference to the ad (it owns them) and touch no field where the SDK
    // calls them: the work is handed to the main thread.
    engine::Ref<AppOpenAdManager> self = this;
    engine::MainThreadPoster post = world().mainThreadQueue().poster();
    // The outer lambda runs where the SDK calls it and returns the inner one, which is the work
    // done on the main thread.
    ad->fullScreenContentClosed().add(kClosedKey(this), onMainThread(self, post, [] {
        return [](AppOpenAdManager& manager) { manager.OnAdClosed(); };
    }));
    ad->fullScreenContentFailed().add(
        kFailedKey(this), onMainThread(self, post, [](const services::AdError* error) {
            // The pointer is read only during the callback; the copy travels to the main thread in
            // its place.
            std::optional<services::AdError> copy;
            if (error) copy = *error;
            return [copy = std::move(copy)](AppOpenAdManager& manager) {
                manager.OnAdFailedToShow(copy ? &*copy : nullptr);
            };
        }));
    RegisterEventHandlers(ad);
}

void AppOpenAdManager::RegisterEventHandlers(const std::shared_ptr<services::AppOpenAd>& ad) {
    // Reported on the delivering thread: LogAdmobRevenue touches only its arguments, the
    // attribution SDK and the log.
    ad->paid().add(kPaidKey(this), [this, unit = ad->adUnitId()](const services::AdValue& value) {
        LogAdmobRevenue("Admob", unit, std::string(services::kAppOpenFormatName),
                        static_cast<double>(value.valueMicros));
    });
}

void AppOpenAdManager::OnAdClosed() {
    engine::log::info("App Open Ad closed.");
    _isShowingAd = false;
    // The used ad is dropped before the next one is requested, so it cannot be offered again while
    // the load is under way.
    _appOpenAd.reset();
    LoadAd();
}

void AppOpenAdManager::OnAdFailedToShow(const services::AdError* adError) {
    engine::log::error("App Open Ad failed to show: " +
                       (adError ? adError->text() : std::string()));
    // Left set, this flag would make every later ShowAdIfAvailable return early.
    _isShowingAd = false;
    _appOpenAd.reset();
    LoadAd();
}

void AppOpenAdManager::ShowAdIfAvailable() {
    if (!IsAdAvailable() || _isShowingAd) {
        engine::log::info("No App Open Ad available to show at this moment.");
        return;
    }
    engine::log::info("Showing App Open Ad...");
    // Set before show(), so a second request made while the ad is up stops at the check above.
    // OnAdClosed or OnAdFailedToShow clears it.
    _isShowingAd = true;
    _appOpenAd->show();
}

void AppOpenAdManager::PauseAppOpenAds() {
    engine::log::info("Zumbo App Paused");
    CanShowAdCheck = false;
    invoke("ResumeAppOpenAds", HoldBackSeconds);
}

void AppOpenAdManager::ResumeAppOpenAds() {
    engine::log::info("Zumbo App Resumed");
    CanShowAdCheck = true;
}

void AppOpenAdManager::OnApplicationPause(bool pause) {
    // Going to the background starts a routine as well; that one ends after its delay without
    // showing anything.
    startRoutine(OnApplicationPauseRoutine(pause));
}

engine::Routine AppOpenAdManager::OnApplicationPauseRoutine(bool pause) {
    co_await engine::WaitSeconds{ResumeCheckDelaySeconds};
    // The flag is read after the delay, so a hold-back that begins during it still stops the ad.
    if (pause || !CanShowAdCheck) co_return;
    engine::log::info("App resumed from background");
    ShowAdIfAvailable();
}

// The ad is shared and may outlive this object, so the handlers keyed to it are taken off the ad
// currently held.
void AppOpenAdManager::Unsubscribe() {
    if (!_appOpenAd) return;
    _appOpenAd->fullScreenContentClosed().remove(kClosedKey(this));
    _appOpenAd->fullScreenContentFailed().remove(kFailedKey(this));
    _appOpenAd->paid().remove(kPaidKey(this));
}

}  // namespace game
