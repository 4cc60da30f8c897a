#pragma once
// The interstitial countdown's two panels on the game canvas and the AdController that drives
// them: the countdown panel under the level panel ("NEXT AD IN" over "00:10" ... "00:01"), and the
// ads panel, a dimmed full screen that takes every press, with the "WATCH AD" button that calls
// ShowAd and a "BONUS AD" button that asks the hub for a rewarded ad instead (its reward unfreezes
// the game; the panel stays until WATCH AD). Both panels start hidden.
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/monetisation/ad_controller.h"

namespace content {

// What the builder made, for the scene, autoplay and tests.
struct AdPanels {
    engine::Ref<game::AdController> controller;
    engine::Ref<engine::GameObject> countdownPanel;
    engine::Ref<engine::ui::Text> countdownText;
    engine::Ref<engine::GameObject> adsPanel;
    engine::Ref<engine::ui::Button> showAdButton;
    engine::Ref<engine::ui::Button> rewardedButton;  // asks the hub for a rewarded ad
};

// Adds the panels as the last children of `canvas` (drawn over the HUD, first to take presses).
AdPanels buildAdPanels(engine::World& world, engine::GameObject& canvas);

}  // namespace content
