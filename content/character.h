#pragma once
// The player character, built by one function: the root with its controller, motor, input and
// animator, the camera target at shoulder height and the capsule skeleton.
#include "engine/core/world.h"

namespace content {

struct CharacterSettings {
    engine::Vec3 position{0};
    float yaw = 0;
    bool skeleton = true;  // the capsule bones (off for the lightest tests)
};

// Returns the root object (tag "Player", layer "Player").
engine::GameObject& buildCharacter(engine::World& world, const CharacterSettings& settings = {});

}  // namespace content
