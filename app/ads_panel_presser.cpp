#include "app/ads_panel_presser.h"

#include "app/platform_actions.h"
#include "engine/core/game_object.h"
#include "game/monetisation/ad_controller.h"
#include "game/monetisation/mediation_handler.h"

namespace app {

namespace {
// The mediation simulator's full-screen ad, while it is on the screen.
constexpr const char* kSimulatedFullScreenAd = "SimulatedFullScreenAd";

// The countdown cycle knows its panel: no search of the scene in the frames without one.
bool adsPanelUp(engine::World& world) {
    for (const game::AdController* cycle : world.enabledComponents<game::AdController>())
        if (const engine::GameObject* panel = cycle->AdsPanel.get(); panel && panel->activeInHierarchy())
            return true;
    return false;
}
}  // namespace

void AdsPanelPresser::platformEvents(engine::World& world) {
    if (!adsPanelUp(world) || world.find(kSimulatedFullScreenAd)) {
        upFor_ = 0;
        return;
    }
    if ((upFor_ += world.time().unscaledDeltaTime) < kReadSeconds) return;
    upFor_ = 0;
    game::MediationHandler* hub = game::MediationHandler::Instance(world);
    const bool takeRewarded =
        takeRewardedOnce_ && !rewardedTaken_ && hub && hub->IsRewardedAdReady();
    pressForPlayer(world, takeRewarded ? "RewardedButton" : "ShowAdButton");
    rewardedTaken_ = rewardedTaken_ || takeRewarded;
}

}  // namespace app
