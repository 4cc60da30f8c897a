// The hub's two full-screen formats: the mediated interstitial (falling through to the second
// network's when none is ready) and the rewarded ad with its reward callback. Failed loads are
// retried after a doubling delay capped at 64 s; a successful load starts the doubling again.
//
// The SDK's streams are shared by every ad of a format. The interstitial's handlers each act
// once per subscription and then remove one subscription of themselves: the load side is
// subscribed afresh by every load, the show side by every show (two shows before a click leave
// two click subscriptions, and that click is reported twice). The rewarded handlers are
// subscribed once and stay.
#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "game/monetisation/ad_reporting.h"
#include "game/monetisation/mediation_handler.h"
#include "game/monetisation/second_network_ads.h"
#include "services/service_set.h"

namespace game {

namespace {
using services::AdInfo;
using services::ErrorInfo;
using services::HandlerKey;

// Keeps a mediated interstitial and a rewarded ad loaded and shows them on request. A show request
// goes to the mediation service, or for interstitials to the second network's hook when memory is
// low or nothing is ready. The service's events then drive the rest: a failure schedules a delayed
// load by method name, and a dismissal loads the next ad. The two retry counters, the low-memory
// flag and the pending NotifyReward callback are the state shared between calls and events.
// InitializeRewardedAds has to run before rewarded events can have an effect.
constexpr float DismissReloadDelaySeconds = 1.0f;
// Caps the exponent and not the delay: 2 to the power of 6 gives the 64 s limit.
constexpr int LongestBackOffExponent = 6;

// Network names whose interstitials hold back the second network's app-open ads. The test is
// ordinal and case-sensitive: "admob" does not match.
bool ServedByGoogle(const std::string& networkName) {
    // Either word anywhere in the name is enough, so "Google AdMob" matches; an empty name does
    // not.
    return networkName.find("Google") != std::string::npos ||
           networkName.find("AdMob") != std::string::npos;
}
}  // namespace

// Both callers count the failure first, so the delays run 2 s for attempt 1, 4 s for 2, 8 s for 3
// and 64 s from attempt 6 on. Limiting the exponent before the power keeps the result small
// however long the failures go on.
float MediationHandler::RetryDelaySeconds(int attempt) {
    return static_cast<float>(std::pow(2.0, std::min(LongestBackOffExponent, attempt)));
}

// May return null, so callers test the result or first pass a readiness test that includes it.
services::AdMediation* MediationHandler::Mediation() {
    return services::serviceSet(world()).mediation;
}

// ---------------------------------------------------------------- interstitial

void MediationHandler::ShowInterstitial() {
    // Comes before the choice of network, so an offline request reaches neither of them.
    if (!InternetReachable()) return;
    SecondNetworkAds& secondNetwork = secondNetworkAds(world());
    // A low-memory device uses only the second network here, and this path does not request a
    // mediated interstitial.
    if (_isLowRamDevice) {
        if (secondNetwork.showInterstitial) secondNetwork.showInterstitial();
        return;
    }
    if (!IsInterstitialAdReady()) {
        if (secondNetwork.showInterstitial) secondNetwork.showInterstitial();
        // The request is for the next show; the current one has already been passed to the second
        // network.
        LoadInterstitialAds();
        return;
    }
    // Not null here: IsInterstitialAdReady is true only when the service exists.
    services::AdMediation* mediation = Mediation();
    services::FullscreenAdEvents& events = mediation->interstitialEvents();
    // The four show-side handlers are added before the show call, so an event raised as soon as
    // the ad opens finds them. The failed-to-display handler is not among them; it was added when
    // the ad was requested.
    events.displayed.add({this, "OnInterstitialDisplayed"},
                         [this](const std::string& unit, const AdInfo& info) {
                             OnInterstitialDisplayed(unit, info);
                         });
    events.clicked.add({this, "OnInterstitialAdClickedEvent"},
                       [this](const std::string& unit, const AdInfo& info) {
                           OnInterstitialAdClickedEvent(unit, info);
                       });
    events.revenuePaid.add({this, "OnInterstitialRevenuePaidEvent"},
                           [this](const std::string& unit, const AdInfo& info) {
                               OnInterstitialRevenuePaidEvent(unit, info);
                           });
    events.hidden.add({this, "OnInterstitialDismissedEvent"},
                      [this](const std::string& unit, const AdInfo& info) {
                          OnInterstitialDismissedEvent(unit, info);
                      });
    mediation->showInterstitial(ApplovinInterstitialId);
}

bool MediationHandler::IsInterstitialAdReady() {
    services::AdMediation* mediation = Mediation();
    return mediation && mediation->isInterstitialReady(ApplovinInterstitialId);
}

// Also started by name through invoke, so a rename must change those strings too. When offline it
// returns without scheduling anything, which ends a running retry chain until the next call, for
// example from a ShowInterstitial that finds nothing ready.
void MediationHandler::LoadInterstitialAds() {
    services::AdMediation* mediation = Mediation();
    if (!mediation || !InternetReachable() || IsInterstitialAdReady()) return;
    // Must come before the request, so its result finds the handlers in place.
    SubscribeInterstitialLoadSide(*mediation);
    mediation->loadInterstitial(ApplovinInterstitialId);
}

void MediationHandler::SubscribeInterstitialLoadSide(services::AdMediation& mediation) {
    services::FullscreenAdEvents& events = mediation.interstitialEvents();
    const HandlerKey loaded{this, "OnInterstitialLoadedEvent"};
    const HandlerKey failed{this, "OnInterstitialFailedEvent"};
    const HandlerKey displayFailed{this, "InterstitialFailedToDisplayEvent"};
    // Each handler is removed before it is added because a load uses up only one of them. After a
    // success the failure handler is still subscribed; adding another at the next load would make
    // one failure count two attempts and schedule two retries.
    events.loaded.remove(loaded);
    events.loaded.add(loaded, [this](const std::string& unit, const AdInfo& info) {
        OnInterstitialLoadedEvent(unit, info);
    });
    events.loadFailed.remove(failed);
    events.loadFailed.add(failed, [this](const std::string& unit, const ErrorInfo& error) {
        OnInterstitialFailedEvent(unit, error);
    });
    events.displayFailed.remove(displayFailed);
    events.displayFailed.add(
        displayFailed, [this](const std::string& unit, const ErrorInfo& error, const AdInfo& info) {
            InterstitialFailedToDisplayEvent(unit, error, info);
        });
}

void MediationHandler::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) {
    // The next failure is attempt 1 again and waits 2 s.
    _interstitialRetryAttempt = 0;
    if (services::AdMediation* mediation = Mediation())
        mediation->interstitialEvents().loaded.remove({this, "OnInterstitialLoadedEvent"});
}

void MediationHandler::OnInterstitialFailedEvent(const std::string&, const ErrorInfo&) {
    ++_interstitialRetryAttempt;
    // Only schedules the load, so the removal below happens before the retry subscribes a fresh
    // failure handler.
    invoke("LoadInterstitialAds", RetryDelaySeconds(_interstitialRetryAttempt));
    if (services::AdMediation* mediation = Mediation())
        mediation->interstitialEvents().loadFailed.remove({this, "OnInterstitialFailedEvent"});
}

void MediationHandler::InterstitialFailedToDisplayEvent(const std::string&, const ErrorInfo&,
                                                        const AdInfo&) {
    // Removed before the reload, because LoadInterstitialAds subscribes this handler again at
    // once; removing it afterwards would take away the new subscription.
    if (services::AdMediation* mediation = Mediation())
        mediation->interstitialEvents().displayFailed.remove(
            {this, "InterstitialFailedToDisplayEvent"});
    // Reloads without a delay and without counting a retry: the ad had loaded, only its display
    // failed.
    LoadInterstitialAds();
}

void MediationHandler::OnInterstitialDisplayed(const std::string&, const AdInfo& adInfo) {
    // The hold is decided here and not at the show call because the name of the serving network
    // arrives with this event. Ads from other networks leave app-open ads free.
    if (ServedByGoogle(adInfo.networkName)) {
        if (const auto& pause = secondNetworkAds(world()).pauseAppOpenAds) pause();
    }
    if (services::AdMediation* mediation = Mediation())
        mediation->interstitialEvents().displayed.remove({this, "OnInterstitialDisplayed"});
}

void MediationHandler::OnInterstitialDismissedEvent(const std::string&, const AdInfo&) {
    // The reload is scheduled and not made at once. It does not touch the retry counter, which a
    // successful load has already reset.
    invoke("LoadInterstitialAds", DismissReloadDelaySeconds);
    if (services::AdMediation* mediation = Mediation())
        mediation->interstitialEvents().hidden.remove({this, "OnInterstitialDismissedEvent"});
}

void MediationHandler::OnInterstitialAdClickedEvent(const std::string& adUnitId,
                                                    const AdInfo& adInfo) {
    TrackAdClick(adUnitId, &adInfo, AdTypeCode::Interstitial);
    if (services::AdMediation* mediation = Mediation())
        mediation->interstitialEvents().clicked.remove({this, "OnInterstitialAdClickedEvent"});
}

void MediationHandler::OnInterstitialRevenuePaidEvent(const std::string& adUnitId,
                                                      const AdInfo& adInfo) {
    TrackAdImpression(adUnitId, &adInfo, AdTypeCode::Interstitial);
    if (services::AdMediation* mediation = Mediation())
        mediation->interstitialEvents().revenuePaid.remove(
            {this, "OnInterstitialRevenuePaidEvent"});
}

// ---------------------------------------------------------------- rewarded

void MediationHandler::InitializeRewardedAds() {
    // Meant to run once. These handlers are added without a removal and do not remove themselves,
    // so after a second call each paid impression would be tracked twice.
    if (services::AdMediation* mediation = Mediation()) {
        services::RewardedAdEvents& events = mediation->rewardedEvents();
        events.loaded.add({this, "OnRewardedAdLoadedEvent"},
                          [this](const std::string& unit, const AdInfo& info) {
                              OnRewardedAdLoadedEvent(unit, info);
                          });
        events.loadFailed.add({this, "OnRewardedAdFailedEvent"},
                              [this](const std::string& unit, const ErrorInfo& error) {
                                  OnRewardedAdFailedEvent(unit, error);
                              });
        events.displayFailed.add(
            {this, "OnRewardedAdFailedToDisplayEvent"},
            [this](const std::string& unit, const ErrorInfo& error, const AdInfo& info) {
                OnRewardedAdFailedToDisplayEvent(unit, error, info);
            });
        events.clicked.add({this, "OnRewardedAdClickedEvent"},
                           [this](const std::string& unit, const AdInfo& info) {
                               OnRewardedAdClickedEvent(unit, info);
                           });
        events.hidden.add({this, "OnRewardedAdDismissedEvent"},
                          [this](const std::string& unit, const AdInfo& info) {
                              OnRewardedAdDismissedEvent(unit, info);
                          });
        events.receivedReward.add(
            {this, "OnRewardedAdReceivedRewardEvent"},
            [this](const std::string& unit, const services::Reward& reward, const AdInfo& info) {
                OnRewardedAdReceivedRewardEvent(unit, reward, info);
            });
        events.revenuePaid.add({this, "OnRewardedAdRevenuePaidEvent"},
                               [this](const std::string& unit, const AdInfo& info) {
                                   OnRewardedAdRevenuePaidEvent(unit, info);
                               });
    }
    // Comes last, so the outcome of this first request finds the handlers subscribed.
    LoadRewardedVideo();
}

void MediationHandler::LoadRewardedVideo() {
    services::AdMediation* mediation = Mediation();
    // Has no readiness test, unlike the interstitial load, so each call while online sends a
    // request. An offline call ends the retry chain, as nothing is scheduled from here.
    if (!mediation || !InternetReachable()) return;
    mediation->loadRewardedAd(ApplovinRewarded);
}

bool MediationHandler::IsRewardedAdReady() {
    services::AdMediation* mediation = Mediation();
    return mediation && mediation->isRewardedAdReady(ApplovinRewarded);
}

void MediationHandler::ShowRewardedVideo(RewardUserDelegate _delegate) {
    // On this path and the not-ready one below, the callback is dropped without being run and the
    // caller gets no signal.
    if (_isLowRamDevice || !InternetReachable()) return;
    if (!IsRewardedAdReady()) {
        LoadRewardedVideo();
        return;
    }
    // Stored only when a show follows. It replaces a callback still waiting from an earlier ad,
    // which then never runs.
    NotifyReward = std::move(_delegate);
    // Used without a null test because IsRewardedAdReady has just required the service.
    Mediation()->showRewardedAd(ApplovinRewarded);
}

void MediationHandler::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) {
    _rewardedRetryAttempt = 0;
}

void MediationHandler::OnRewardedAdFailedEvent(const std::string&, const ErrorInfo&) {
    ++_rewardedRetryAttempt;
    // Runs LoadRewardedVideo by name, so the string must match the method. The first failure after
    // a success waits 2 s, the second 4 s.
    invoke("LoadRewardedVideo", RetryDelaySeconds(_rewardedRetryAttempt));
}

void MediationHandler::OnRewardedAdFailedToDisplayEvent(const std::string&, const ErrorInfo&,
                                                        const AdInfo&) {
    // The callback stays: a later ad that grants its reward still runs it.
    LoadRewardedVideo();
}

void MediationHandler::OnRewardedAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo) {
    TrackAdClick(adUnitId, &adInfo, AdTypeCode::RewardedMediated);
}

void MediationHandler::OnRewardedAdDismissedEvent(const std::string&, const AdInfo&) {
    // Loads at once, with no delay as for the interstitial. Closing the ad neither runs nor clears
    // NotifyReward; only the reward event runs it, so the order of the two events does not matter
    // for the reward.
    LoadRewardedVideo();
}

void MediationHandler::OnRewardedAdReceivedRewardEvent(const std::string&, const services::Reward&,
                                                       const AdInfo&) {
    // Game time returns to normal speed before the callback runs, and also when no callback is
    // waiting. The earlier scale is not kept, so a game running at another speed comes back at 1.
    world().time().timeScale = 1.0f;
    if (NotifyReward) {
        // Cleared before it runs, so a callback that asks for another rewarded ad keeps the new
        // one.
        RewardUserDelegate reward = std::move(NotifyReward);
        // A move need not leave its source empty, so the field is cleared explicitly; otherwise a
        // second reward event could run the callback again.
        NotifyReward = nullptr;
        reward();
    }
}

void MediationHandler::OnRewardedAdRevenuePaidEvent(const std::string& adUnitId,
                                                    const AdInfo& adInfo) {
    TrackAdImpression(adUnitId, &adInfo, AdTypeCode::RewardedMediated);
}

}  // namespace game
