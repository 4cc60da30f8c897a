/*
 * Ties a medium-rectangle banner to a scene object: enabling the object asks the world's manager
 * for a new view, and disabling it destroys the view stored last.
 */
#include "game/monetisation/mrec_ad_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "services/service_set.h"

namespace game {

void MRecAdManager::Awake() {
    if (!claimInstance()) world().destroy(gameObject());
}

void MRecAdManager::ShowMrec() {
    services::AdNetwork* network = services::serviceSet(world()).adNetwork;
    if (!network) return;
    // The result is tested before loading, since creation may yield no view.
    _bannerView = network->createBannerView(_adUnitId, MrecSize, MrecPosition);
    if (_bannerView) _bannerView->loadAd(services::AdRequest{});
}

void MRecAdManager::HideMrec() {
    if (_bannerView) _bannerView->destroy();
}

void RectAd::OnEnable() {
    if (MRecAdManager* manager = MRecAdManager::Instance(world())) manager->ShowMrec();
}

// Does nothing when the manager is gone or has not created a view yet.
void RectAd::OnDisable() {
    if (MRecAdManager* manager = MRecAdManager::Instance(world()))
        if (manager->BannerView()) manager->BannerView()->destroy();
}

}  // namespace game
