#pragma once
// The second ad network's app-open ad: starts that network's SDK on its first frame, keeps one
// app-open ad loaded and shows it when the app comes back from the background, unless app-open
// ads are held back (for 5 s after an interstitial was shown). Lives for the whole run; reached
// through Instance, and by the ad hub through secondNetworkAds(world).pauseAppOpenAds. It also
// reports the app-open ad's revenue and maps the network's format names to the attribution SDK's
// ad-type codes.
//
// Threads: the second network delivers its callbacks on a thread of its own. The paid event is
// reported where it arrives: LogAdmobRevenue reads only its arguments and the attribution SDK it
// was given when the component woke, and calls only that SDK and the log. Every other callback
// (initialisation, load, closed, failed to show) is handed to the main thread through the world's
// main-thread queue and runs there in the next frame, so the fields are only ever touched on the
// main thread.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/single_instance.h"
#include "services/ad_network.h"
#include "services/attribution.h"

namespace game {

class AppOpenAdManager : public engine::Component, public engine::SingleInstance<AppOpenAdManager> {
public:
    // Settings. The ad unit is a deployment setting; the default has the network's shape only.
    std::string _adUnitId = "ca-app-pub-0000000000000000/0000000001";

    // False while app-open ads are held back after an interstitial.
    bool CanShowAdCheck = true;

    static constexpr float HoldBackSeconds = 5.0f;
    static constexpr float ResumeCheckDelaySeconds = 0.5f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Each pause and each resume starts a routine that, 0.5 s later, shows the held ad if the
    // app was resumed and app-open ads are not held back.
    void OnApplicationPause(bool pause) override;

    void LoadAd();
    void RegisterEventHandlers(const std::shared_ptr<services::AppOpenAd>& ad);
    void OnAdClosed();
    // `adError` null: the SDK gave no error object.
    void OnAdFailedToShow(const services::AdError* adError);
    // An ad is held; its age does not matter.
    bool IsAdAvailable() const { return _appOpenAd != nullptr; }
    void ShowAdIfAvailable();
    // Holds app-open ads back for HoldBackSeconds of game time (main thread only).
    void PauseAppOpenAds();
    void ResumeAppOpenAds();

    // Records one paid impression of the second network with the attribution SDK; `revenue` is
    // the paid value in millionths of the currency unit. No memory-mode or reachability test.
    void LogAdmobRevenue(const std::string& adSourceName, const std::string& AdUnitId,
                         const std::string& adFormat, double revenue);
    // The attribution SDK's ad-type code of a format name, compared in upper case; 0 for a name
    // the table does not know and, without a log line, for the empty name.
    static int GetAdTypeFromFormat(std::string_view adFormat);

    // --- state, for tests and the developer overlay
    bool IsShowingAd() const { return _isShowingAd; }

private:
    void OnInitializationComplete();
    void OnAdLoaded(std::shared_ptr<services::AppOpenAd> ad);
    void Unsubscribe();
    engine::Routine OnApplicationPauseRoutine(bool pause);

    services::Attribution* _attribution = nullptr;  // set on waking, before any paid event
    std::shared_ptr<services::AppOpenAd> _appOpenAd;
    bool _isShowingAd = false;
    bool _registered = false;  // this one is the instance the ad hub calls
};

}  // namespace game
