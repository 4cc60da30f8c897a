#pragma once
// The advertising and analytics objects of a scene. Three survive scene loads: the
// remote-configuration holder, the ad hub and the second network's app-open manager; the scene a
// run starts in brings them, and a later scene finds them there and adds none (a second holder
// would take over the first one's fetched values). The second network's interstitial manager,
// and in the game the medium-rectangle manager, belong to each scene.
// All are configured from the run's ad settings (world.state<AdSettings>(), filled from the
// settings file; empty keys when a world has none).
#include "engine/core/world.h"

namespace content {

struct SceneAdObjects {
    bool mediumRectangle = false;  // the game scene shows one during its ad breaks
};

void buildMonetisationObjects(engine::World& world, SceneAdObjects sceneObjects = {});

}  // namespace content
