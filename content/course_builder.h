#pragma once
// Turns a course layout into scene objects: colliders, bodies and renderers.
#include "content/course.h"
#include "engine/core/world.h"

namespace content {

// Creates every block under a root object named "Course" and returns that root. Blocks go on
// the layers their names have in the world (setUpGameLayers names the game's).
engine::GameObject& buildCourse(engine::World& world, const CourseLayout& layout);

}  // namespace content
