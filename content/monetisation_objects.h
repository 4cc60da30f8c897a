#pragma once
// The advertising and analytics objects that come with the first scene: the remote-configuration
// holder, the ad hub and the second network's app-open manager, which survive scene loads, and
// the second network's interstitial and medium-rectangle managers, which belong to the scene.
// All are configured from the run's ad settings (world.state<AdSettings>(), filled from the
// settings file; empty keys when a world has none).
#include "engine/core/world.h"

namespace content {

void buildMonetisationObjects(engine::World& world);

}  // namespace content
