#pragma once
// The engine systems of a run: the SDL event pump (windowed runs), the autoplay driver, the UI
// event system, input, physics, audio and rendering. Each declares its place in the frame.
#include "app/display.h"
#include "app/run_options.h"
#include "content/course.h"
#include "engine/core/world.h"

namespace app {

// Takes over the display's GL backend, when it has one.
void installSystems(engine::World& world, const RunOptions& options,
                    const content::CourseLayout& course, Display& display);

}  // namespace app
