#include "game/frontend/scene_loader.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/monetisation/interstitial_ad_manager.h"
#include "game/monetisation/mediation_handler.h"
#include "game/monetisation/remote_values.h"

namespace game {

void SceneLoader::LoadNextScene() {
    world().loadScene(world().activeSceneIndex() + 1);
}

void SceneLoader::Update() {
    if (!isLoading) return;
    timer += world().time().deltaTime;
    // A duration of 0 (or below) is over at once; timer / 0 would not be a fraction.
    const float progress = loadDuration > 0 ? std::clamp(timer / loadDuration, 0.0f, 1.0f) : 1.0f;
    if (loadingBar) loadingBar->fillAmount = progress;
    if (timer >= loadDuration) {
        isLoading = false;
        LoadNextScene();
    }
}

void SceneLoader::StartLoading() {
    if (loadingParent) loadingParent->gameObject().setActive(true);
    // The bar may have been authored full; it starts from empty so it only ever grows.
    if (loadingBar) loadingBar->fillAmount = 0;
    timer = 0;
    isLoading = true;
}

void SceneLoader::ShowPreGameInterstitial() {
    engine::World& w = world();
    bool fromHub = true;  // the switch's default, also before the remote values are ready
    if (RemoteValues* remote = RemoteValues::Instance(w))
        fromHub = remote->IsPreGameplayMhAds();
    else
        w.warnOnce("SceneLoader.RemoteValues",
                   "SceneLoader: no RemoteValues in this world; the pre-game interstitial goes "
                   "to the mediation hub, the switch's default");
    if (fromHub) {
        if (MediationHandler* hub = MediationHandler::Instance(w))
            hub->ShowInterstitial();
        else
            w.warnOnce("SceneLoader.MediationHandler",
                       "SceneLoader: no MediationHandler in this world; the pre-game "
                       "interstitial is skipped");
        return;
    }
    if (InterstitialAdManager* interstitial = InterstitialAdManager::Instance(w))
        interstitial->ShowAd();
    else
        w.warnOnce("SceneLoader.InterstitialAdManager",
                   "SceneLoader: no InterstitialAdManager in this world; the pre-game "
                   "interstitial is skipped");
}

}  // namespace game
