#pragma once
// One run of the game: the world with its store and systems, the frame loop and the summary.
#include "app/run_options.h"

namespace app {

int runSession(const RunOptions& options);

}  // namespace app
