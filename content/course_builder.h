#pragma once
// Turns a course layout into scene objects: colliders, bodies, renderers and the props' components.
#include "content/course.h"
#include "engine/core/world.h"

namespace content {

// Creates every block and prop under a root object named "Course" and returns that root. Blocks
// go on the layers their names have in the world (setUpGameLayers names the game's); props on
// the game's layers (content/props/).
engine::GameObject& buildCourse(engine::World& world, const CourseLayout& layout);

}  // namespace content
