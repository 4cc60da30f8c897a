#pragma once
// The one-line summary a run ends with.
#include <string>

#include "engine/core/world.h"

namespace app {

std::string summaryLine(const engine::World& world, long framesRun);

}  // namespace app
