#pragma once
// Plain scene objects that tests stand characters on or put in a camera's way.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"

namespace pacerun_test {

// A static box collider on an object of its own. Layer and pose are set and the collider sized
// before it wakes, so it enters the physics world where and as it belongs.
inline engine::GameObject& addBox(engine::World& world, const std::string& name,
                                  engine::Vec3 position, engine::Vec3 size, int layer = 0,
                                  engine::Quat rotation = engine::Quat{1, 0, 0, 0}) {
    engine::GameObject& box = world.createObject(name);
    box.setLayer(layer);
    box.transform().setPosition(position);
    box.transform().setRotation(rotation);
    box.addConfiguredComponent<engine::physics::BoxCollider>(
        [&](engine::physics::BoxCollider& collider) { collider.size = size; });
    return box;
}

}  // namespace pacerun_test
