#pragma once
// The engine systems of a run, in the order the frame needs them: the SDL event pump (windowed
// runs), the autoplay driver and the UI event system ahead of the input system (so pumped and
// scripted input count for the same frame, and pointer events reach the UI before input actions
// are delivered), then physics, audio and rendering.
#include "app/display.h"
#include "app/run_options.h"
#include "content/course.h"
#include "engine/core/world.h"

namespace app {

// Takes over the display's GL backend, when it has one.
void installSystems(engine::World& world, const RunOptions& options,
                    const content::CourseLayout& course, Display& display);

}  // namespace app
