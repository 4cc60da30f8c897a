/*
 * Runs the hub's start-up and its teardown. The chain moves on through an SDK event, a delayed
 * call by name and a task continuation, and three ready flags record how far it has come.
 * OnAllSDKsReady reads those flags and starts the timed loading routine. Subscriptions are keyed
 * by object and handler name, so teardown can remove them without keeping the callables.
 */
#include "game/monetisation/mediation_handler.h"

#include <initializer_list>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "game/monetisation/remote_values.h"
#include "services/attribution.h"
#include "services/service_set.h"

namespace game {

namespace {
// Pairs the hub's address with the handler's name. UnsubscribeAll removes the subscription through
// an equal pair, so the text must stay the same in both places.
constexpr services::HandlerKey SdkInitializedKey(const MediationHandler* hub) {
    return {hub, "OnSdkInitializedEvent"};
}
}  // namespace

// ---------------------------------------------------------------- lifecycle

void MediationHandler::Awake() {
    // A second hub gives up its whole game object and returns before it registers anything, so the
    // first one keeps its state.
    if (!claimInstance()) {
        world().destroy(gameObject());
        return;
    }
    world().dontDestroyOnLoad(gameObject());
    // The delayed call in OnSdkInitializedEvent finds this entry by its string; renaming one
    // without the other breaks the chain there.
    registerInvokable("InitializeSolarEngine", [this] { InitializeSolarEngine(); });
    registerInvokable("LoadInterstitialAds", [this] { LoadInterstitialAds(); });
    registerInvokable("LoadRewardedVideo", [this] { LoadRewardedVideo(); });
}

void MediationHandler::Start() {
    // Set ahead of the memory check, so the frame rate applies to low-memory devices too.
    world().time().targetFrameRate = TargetFrameRate;
    const int memoryMB = engine::device(world()).systemMemoryMB();
    // The comparison is strict: 2047 MB is low-memory, 2048 MB is not.
    _isLowRamDevice = memoryMB < LowRamThresholdMB;
    // A low-memory device starts no service, ever.
    if (_isLowRamDevice) return;
    InitializeMaxlovin();
}

void MediationHandler::OnDestroy() {
    // The SDK outlives the hub in tests that end a world early; it must not call back into it.
    UnsubscribeAll();
}

// The keys hold this hub's address, so a duplicate destroyed from Awake leaves the surviving hub's
// handlers in place. A handler subscribed under a new name has to be listed here as well.
void MediationHandler::UnsubscribeAll() {
    services::AdMediation* mediation = Mediation();
    if (!mediation) return;
    // Repeats until remove finds nothing more, so a handler added several times under one key goes
    // completely, and a name that was not subscribed ends the loop at once.
    const auto drop = [this](auto& stream, std::initializer_list<const char*> names) {
        for (const char* name : names)
            while (stream.remove({this, name})) {
            }
    };
    drop(mediation->sdkInitialized(), {"OnSdkInitializedEvent"});
    services::FullscreenAdEvents& inter = mediation->interstitialEvents();
    drop(inter.loaded, {"OnInterstitialLoadedEvent"});
    drop(inter.loadFailed, {"OnInterstitialFailedEvent"});
    drop(inter.displayFailed, {"InterstitialFailedToDisplayEvent"});
    drop(inter.displayed, {"OnInterstitialDisplayed"});
    drop(inter.hidden, {"OnInterstitialDismissedEvent"});
    drop(inter.clicked, {"OnInterstitialAdClickedEvent"});
    drop(inter.revenuePaid, {"OnInterstitialRevenuePaidEvent"});
    services::RewardedAdEvents& rewarded = mediation->rewardedEvents();
    drop(rewarded.loaded, {"OnRewardedAdLoadedEvent"});
    drop(rewarded.loadFailed, {"OnRewardedAdFailedEvent"});
    drop(rewarded.displayFailed, {"OnRewardedAdFailedToDisplayEvent"});
    drop(rewarded.clicked, {"OnRewardedAdClickedEvent"});
    drop(rewarded.hidden, {"OnRewardedAdDismissedEvent"});
    drop(rewarded.receivedReward, {"OnRewardedAdReceivedRewardEvent"});
    drop(rewarded.revenuePaid, {"OnRewardedAdRevenuePaidEvent"});
    services::BannerAdEvents& banner = mediation->bannerEvents();
    // Both slots listen on the same stream, hence two names for each banner event.
    drop(banner.loaded, {"OnBannerAdLoadedEvent", "OnBannerAdLoadedEvent2"});
    drop(banner.loadFailed, {"OnBannerAdFailedEvent", "OnBannerAdFailedEvent2"});
    drop(banner.clicked, {"OnBannerAdClickedEvent", "OnBannerAdClickedEvent2"});
    drop(banner.revenuePaid, {"OnBannerAdRevenuePaidEvent", "OnBannerAdRevenuePaidEvent2"});
}

bool MediationHandler::InternetReachable() {
    return engine::device(world()).internetReachable();
}

// ---------------------------------------------------------------- start-up chain

void MediationHandler::InitializeMaxlovin() {
    services::AdMediation* mediation = services::serviceSet(world()).mediation;
    if (!mediation) return;
    mediation->setHasUserConsent(true);
    // Subscribed before initializeSdk, so the ready event cannot arrive ahead of its handler. The
    // consent flag, test devices and key are likewise handed over before initialisation begins.
    mediation->sdkInitialized().add(SdkInitializedKey(this),
                                    [this](const services::SdkConfiguration& configuration) {
                                        OnSdkInitializedEvent(configuration);
                                    });
    if (isTestMode && TestDevices) mediation->setTestDeviceAdvertisingIdentifiers(*TestDevices);
    mediation->setSdkKey(MaxSdkKey);
    mediation->initializeSdk();
}

void MediationHandler::OnSdkInitializedEvent(const services::SdkConfiguration& /*configuration*/) {
    _maxSdkReady = true;
    invoke("InitializeSolarEngine", SolarEngineDelaySeconds);
}

void MediationHandler::InitializeSolarEngine() {
    const services::ServiceSet& sdk = services::serviceSet(world());
    // A configuration the SDK cannot give yet counts as a geography not determined.
    services::ConsentGeography geography = services::ConsentGeography::Unknown;
    if (sdk.mediation)
        if (const auto configuration = sdk.mediation->sdkConfiguration())
            geography = configuration->consentFlowUserGeography;

    if (services::Attribution* attribution = sdk.attribution) {
        attribution->preInitialize(AppKey);
        services::AttributionConfig config;
        config.logEnabled = true;
        if (geography == services::ConsentGeography::Gdpr) {
            config.debugMode = true;
            config.gdprArea = true;
            attribution->initialize(AppKey, config);
            attribution->setGdprArea(true);
        } else {
            attribution->initialize(AppKey, config);
        }
    }
    // Set even when there is no attribution service, so its absence does not hold back the rest of
    // the chain.
    _solarEngineReady = true;
    FireBaseInitilization();
}

// Without an analytics service the chain ends here: _firebaseReady stays false and OnAllSDKsReady
// does not get past its first test.
void MediationHandler::FireBaseInitilization() {
    services::Analytics* analytics = services::serviceSet(world()).analytics;
    if (!analytics) return;
    // The check may finish after the hub is gone, so the continuation tests this reference before
    // calling into it.
    engine::Ref<MediationHandler> self = this;
    (void)analytics->checkAndFixDependenciesAsync().continueOnMainThread(
        world().mainThreadQueue().poster(),
        [self](const services::Task<services::DependencyStatus>& task) {
            if (self) self->OnDependencyCheck(task);
        });
}

void MediationHandler::OnDependencyCheck(const services::Task<services::DependencyStatus>& task) {
    // A check that faulted or was cancelled gives no status: unavailable for another reason.
    _dependencyStatus = task.result().value_or(services::DependencyStatus::UnavailableOther);
    const services::ServiceSet& sdk = services::serviceSet(world());
    // Collection is switched on and the default instance requested before the remote values start;
    // with any other status all of these are skipped.
    if (_dependencyStatus == services::DependencyStatus::Available && sdk.analytics) {
        sdk.analytics->setAnalyticsCollectionEnabled(true);
        (void)sdk.analytics->defaultInstance();
        if (RemoteValues* remoteValues = RemoteValues::Instance(world()))
            remoteValues->Initialize();
    }
    // Marks that the check has answered, not that it succeeded: ads still load when analytics is
    // unavailable.
    _firebaseReady = true;
    OnAllSDKsReady();
}

void MediationHandler::OnAllSDKsReady() {
    // _adLoadingStarted makes repeated calls harmless; a second routine would load every format
    // again.
    if (_adLoadingStarted || !_maxSdkReady || !_solarEngineReady || !_firebaseReady) return;
    // Being offline returns before the flag is set, so a later call can still start the loading.
    if (!InternetReachable()) return;
    _adLoadingStarted = true;
    _loadAdsRoutine = startRoutine(LoadAdsSequentially());
}

// The waits add up: counted from the routine's start, the interstitial loads at 2 s, the first
// banner at 5 s, the second at 8 s and the rewarded ad at 11 s.
engine::Routine MediationHandler::LoadAdsSequentially() {
    co_await engine::WaitSeconds{2.0f};
    LoadInterstitialAds();
    co_await engine::WaitSeconds{3.0f};
    InitializeSmallBanner();
    co_await engine::WaitSeconds{3.0f};
    InitializeSmallBanner2();
    co_await engine::WaitSeconds{3.0f};
    InitializeRewardedAds();
}

}  // namespace game
