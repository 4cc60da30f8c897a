#pragma once
// The hub of advertising and analytics: one per run, kept across scene loads, reached through
// Instance. It sets the frame rate, decides the low-memory mode and starts three outside
// services in a fixed chain (the ad-mediation SDK; 2 s after it reports ready, the attribution
// SDK; then the analytics service's dependency check). When all three have answered and the
// internet is reachable it loads the mediated formats one after another. It also reports ad
// revenue, clicks and panel events to the attribution and analytics services.
//
// On a device with less than LowRamThresholdMB of memory nothing of this starts, for the whole
// run, and the hub reports nothing.
//
// Threads: everything runs on the main thread. The mediation SDK delivers its events there and
// the dependency check is continued there through the main-thread queue.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/single_instance.h"
#include "services/ad_mediation.h"
#include "services/analytics.h"
#include "services/task.h"

namespace game {

// Run when a rewarded ad grants its reward.
using RewardUserDelegate = std::function<void()>;

// What the hub's reports added up to over the run.
struct AdTally {
    int interstitialImpressions = 0;
    int rewardedImpressions = 0;
    int bannerImpressions = 0;
    double revenueUsd = 0;
};

class MediationHandler : public engine::Component, public engine::SingleInstance<MediationHandler> {
public:
    // Settings. Keys and ad-unit identifiers are deployment settings (the settings file).
    std::optional<std::vector<std::string>> TestDevices;  // handed over only in test mode
    bool isTestMode = false;
    bool isShowBanner = false;   // show the first banner as soon as it loads
    bool isShowBanner2 = false;  // the same for the second banner
    services::BannerPosition _BannerPosition = services::BannerPosition::TopCenter;
    services::BannerPosition _BannerPosition2 = services::BannerPosition::TopCenter;
    std::string MaxSdkKey;
    std::string ApplovinBannerId;
    std::string ApplovinBannerId2;
    std::string ApplovinInterstitialId;
    std::string ApplovinRewarded;
    std::string AppKey;  // of the attribution SDK

    static constexpr int LowRamThresholdMB = 2048;
    static constexpr int TargetFrameRate = 60;
    static constexpr float SolarEngineDelaySeconds = 2.0f;

    // What to run when the pending rewarded ad grants its reward (one per world).
    RewardUserDelegate NotifyReward;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // --- start-up chain, in the order it runs
    void InitializeMaxlovin();
    void InitializeSolarEngine();
    void FireBaseInitilization();
    // The readiness rule: starts the loading routine once, when all three services answered
    // and the internet is reachable; otherwise does nothing.
    void OnAllSDKsReady();

    // --- interstitial: shown at the front end's pre-game moments and by the countdown cycle.
    // Offline nothing is shown; in low-memory mode, or with no mediated ad ready, the second
    // network's interstitial is shown instead (and, when none was ready, a mediated load starts).
    void ShowInterstitial();
    void LoadInterstitialAds();
    bool IsInterstitialAdReady();

    // --- rewarded: `_delegate` runs when the ad on screen grants its reward. Dropped without a
    // call when offline, in low-memory mode or with no ad ready.
    void InitializeRewardedAds();
    void LoadRewardedVideo();
    void ShowRewardedVideo(RewardUserDelegate _delegate);
    bool IsRewardedAdReady();

    // --- banners, two slots (the second's operations end in 2)
    void InitializeSmallBanner();
    void InitializeSmallBanner2();
    void LoadSmallBanner();
    void LoadSmallBanner2();
    void ShowSmallBanner();
    void ShowSmallBanner2();
    void HideSmallBanner();
    void HideSmallBanner2();
    void ResetBannerPos(services::BannerPosition pos);
    void ResetBannerPos2(services::BannerPosition pos);

    // --- the mediation SDK's events. The streams are shared by every ad of a format and the
    // handlers do not look at the ad unit, so an event of either banner reaches both slots.
    void OnInterstitialLoadedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void OnInterstitialFailedEvent(const std::string& adUnitId,
                                   const services::ErrorInfo& errorInfo);
    void InterstitialFailedToDisplayEvent(const std::string& adUnitId,
                                          const services::ErrorInfo& errorInfo,
                                          const services::AdInfo& adInfo);
    void OnInterstitialDisplayed(const std::string& adUnitId, const services::AdInfo& adInfo);
    void OnInterstitialDismissedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void OnInterstitialAdClickedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void OnInterstitialRevenuePaidEvent(const std::string& adUnitId,
                                        const services::AdInfo& adInfo);

    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, const services::ErrorInfo& errorInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId,
                                          const services::ErrorInfo& errorInfo,
                                          const services::AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId,
                                         const services::Reward& reward,
                                         const services::AdInfo& adInfo);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const services::AdInfo& adInfo);

    void OnBannerAdLoadedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void OnBannerAdFailedEvent(const std::string& adUnitId, const services::ErrorInfo& errorInfo);
    void OnBannerAdClickedEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const services::AdInfo& adInfo);
    void OnBannerAdLoadedEvent2(const std::string& adUnitId, const services::AdInfo& adInfo);
    void OnBannerAdFailedEvent2(const std::string& adUnitId, const services::ErrorInfo& errorInfo);
    void OnBannerAdClickedEvent2(const std::string& adUnitId, const services::AdInfo& adInfo);
    void OnBannerAdRevenuePaidEvent2(const std::string& adUnitId, const services::AdInfo& adInfo);

    // Back-off before the next load after `attempt` consecutive failures: 2, 4, 8 ... 64 s.
    static float RetryDelaySeconds(int attempt);

    // --- reporting (adInfo null: absent)
    void TrackAdImpression(const std::string& adUnitId, const services::AdInfo* adInfo, int adtype);
    void TrackAdClick(const std::string& adUnitId, const services::AdInfo* adInfo, int adtype);
    void FireBaseTrackAdRevenue(const services::AdInfo& impressionData);
    void OnPanelOpened(const std::string& panelName);
    void OnPanelClosed(const std::string& panelName);
    void LogEvent(const std::string& name);

    // --- state, for the other ad components and tests
    services::DependencyStatus DependencyStatus() const { return _dependencyStatus; }
    bool IsLowRamDevice() const { return _isLowRamDevice; }
    bool MaxSdkReady() const { return _maxSdkReady; }
    bool SolarEngineReady() const { return _solarEngineReady; }
    bool FirebaseReady() const { return _firebaseReady; }
    bool AdLoadingStarted() const { return _adLoadingStarted; }
    int InterstitialRetryAttempt() const { return _interstitialRetryAttempt; }
    int RewardedRetryAttempt() const { return _rewardedRetryAttempt; }
    bool IsBannerShowing() const { return _isBannerShowing; }
    bool IsBannerShowing2() const { return _isBannerShowing2; }
    // Paid impressions the hub reported, by format, and their revenue (for the run's summary).
    const AdTally& Tally() const { return _tally; }

private:
    void OnSdkInitializedEvent(const services::SdkConfiguration& configuration);
    void OnDependencyCheck(const services::Task<services::DependencyStatus>& task);
    engine::Routine LoadAdsSequentially();
    struct BannerSlot;
    BannerSlot slot(int number);
    void InitializeSlot(const BannerSlot& slot);
    void LoadSlot(const BannerSlot& slot);
    void ShowSlot(const BannerSlot& slot);
    void ResetSlotPos(const BannerSlot& slot, services::BannerPosition pos);
    void OnSlotLoaded(const BannerSlot& slot);
    void OnSlotFailed(const BannerSlot& slot);
    void OnSlotClicked(const BannerSlot& slot, const std::string& adUnitId,
                       const services::AdInfo& adInfo);
    void OnSlotRevenuePaid(const BannerSlot& slot, const std::string& adUnitId,
                           const services::AdInfo& adInfo);
    void SubscribeInterstitialLoadSide(services::AdMediation& mediation);
    void UnsubscribeAll();
    services::AdMediation* Mediation();
    void SendPanelEvent(const std::string& panelName, const char* action);
    bool InternetReachable();

    services::DependencyStatus _dependencyStatus = services::DependencyStatus::UnavailableOther;
    bool _isBannerShowing = false;
    bool _isBannerShowing2 = false;
    int _interstitialRetryAttempt = 0;
    int _rewardedRetryAttempt = 0;
    bool _maxSdkReady = false;
    bool _solarEngineReady = false;
    bool _firebaseReady = false;
    bool _adLoadingStarted = false;
    bool _isLowRamDevice = false;
    engine::RoutineHandle _loadAdsRoutine;
    AdTally _tally;
};

}  // namespace game
