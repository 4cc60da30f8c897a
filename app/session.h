#pragma once
// One run of the game: the world with its store and systems, the frame loop and the summary.
#include "app/display.h"
#include "app/run_options.h"
#include "engine/core/world.h"

namespace app {

// Installs the systems on `display` (taking over its GL backend), sets the build list and loads
// the game scene. Set the world's store first: the progress manager reads it as the scene wakes.
void prepareWorld(engine::World& world, const RunOptions& options, Display& display);

int runSession(const RunOptions& options);

}  // namespace app
