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

    // --- the format requests of the loading routine
    void LoadInterstitialAds();
    void InitializeSmallBanner();
    void InitializeSmallBanner2();
    void InitializeRewardedAds();
    void LoadRewardedVideo();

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

private:
    void OnSdkInitializedEvent(const services::SdkConfiguration& configuration);
    void OnDependencyCheck(const services::Task<services::DependencyStatus>& task);
    engine::Routine LoadAdsSequentially();
    void LoadSmallBanner(const std::string& adUnitId, services::BannerPosition position);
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
};

}  // namespace game
