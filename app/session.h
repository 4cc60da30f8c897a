#pragma once
// One run of the game: the world with its store and systems, the frame loop and the summary.
#include <filesystem>
#include <functional>
#include <vector>

#include "app/display.h"
#include "app/run_options.h"
#include "engine/core/world.h"

namespace app {

// Installs the systems on `display` (taking over its GL backend), sets the build list and loads
// the game scene. Set the world's store first: the progress manager reads it as the scene wakes.
// Returns the content files that could not be used (their loaders logged why); the scene is
// built without them.
std::vector<std::filesystem::path> prepareWorld(engine::World& world, const RunOptions& options,
                                                Display& display);

// Called after every frame of a run with the number of frames run so far; a tool that watches a
// whole run in process (the soak benchmark and its test) reads the world there. It must not step
// the world.
using FrameObserver = std::function<void(engine::World& world, long framesRun)>;

// Exit status: 0 when the run did its job; 1 when it could not run (data folder, display,
// screenshot, balance report); 2 when it played without content that failed to load (the summary
// still prints).
// With --plot-balance it only draws saved balance tables (balance_report.h).
int runSession(const RunOptions& options, const FrameObserver& afterFrame = {});

}  // namespace app
