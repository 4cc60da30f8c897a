// The requests that bring each mediated format in: one interstitial, the two banner slots and
// the rewarded ad, as the hub's loading routine makes them.
#include "engine/core/world.h"
#include "game/monetisation/mediation_handler.h"
#include "services/service_set.h"

namespace game {

// Sends the load requests for the interstitial, the banners and the rewarded ad straight to the
// mediation service and subscribes to none of its events. The two banner initialisers pass their
// own unit and position to one shared LoadSmallBanner. The interstitial and rewarded requests are
// dropped without a retry when offline, and the interstitial one also when an ad is ready.
void MediationHandler::LoadInterstitialAds() {
    services::AdMediation* mediation = services::serviceSet(world()).mediation;
    if (!mediation || !InternetReachable()) return;
    if (mediation->isInterstitialReady(ApplovinInterstitialId)) return;
    mediation->loadInterstitial(ApplovinInterstitialId);
}

void MediationHandler::InitializeSmallBanner() {
    LoadSmallBanner(ApplovinBannerId, _BannerPosition);
}

void MediationHandler::InitializeSmallBanner2() {
    LoadSmallBanner(ApplovinBannerId2, _BannerPosition2);
}

void MediationHandler::LoadSmallBanner(const std::string& adUnitId,
                                       services::BannerPosition position) {
    services::AdMediation* mediation = services::serviceSet(world()).mediation;
    // Only the service is tested, not the connection, so the banner is also created while offline.
    if (!mediation) return;
    mediation->createBanner(adUnitId, position);
    mediation->setBannerExtraParameter(adUnitId, "adaptive_banner", "true");
    mediation->setBannerWidth(adUnitId, 300);
}

void MediationHandler::InitializeRewardedAds() {
    LoadRewardedVideo();
}

void MediationHandler::LoadRewardedVideo() {
    services::AdMediation* mediation = services::serviceSet(world()).mediation;
    if (!mediation || !InternetReachable()) return;
    mediation->loadRewardedAd(ApplovinRewarded);
}

}  // namespace game
