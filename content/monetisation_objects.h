#pragma once
// The advertising and analytics objects that come with the first scene and then survive scene
// loads: the remote-configuration holder and the ad hub, configured from the run's ad settings
// (world.state<AdSettings>(), filled from the settings file; empty keys when a world has none).
#include "engine/core/world.h"

namespace content {

void buildMonetisationObjects(engine::World& world);

}  // namespace content
