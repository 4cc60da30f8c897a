#pragma once
// Turns a course layout into scene objects: colliders, bodies and renderers.
#include "content/course.h"
#include "engine/core/world.h"

namespace content {

// Creates every block under a root object named "Course" and returns that root.
engine::GameObject& buildCourse(engine::World& world, const CourseLayout& layout);

}  // namespace content
