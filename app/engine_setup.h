#pragma once
// The engine systems of a run, in the order the frame needs them: the autoplay driver and the
// UI event system ahead of the input system (so scripted stick values count for the same frame,
// and pointer events reach the UI before input actions are delivered), then physics, audio and
// rendering.
#include "app/run_options.h"
#include "content/course.h"
#include "engine/core/world.h"

namespace app {

void installSystems(engine::World& world, const RunOptions& options, const content::CourseLayout& course);

}  // namespace app
