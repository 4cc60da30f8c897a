#pragma once
// Fields that every prop entry of the course file reads the same way, and the pieces every prop
// builder makes the same way.
#include <string>
#include <string_view>

#include "engine/math/math.h"

namespace engine {
class GameObject;
class Transform;
class World;
namespace data {
class JsonObject;
}
namespace render {
class MeshRenderer;
}
}  // namespace engine

namespace content {

// Where a prop stands and how it looks: its object's pose under the course root, the size of its
// main box and that box's colour.
struct PropPlacement {
    engine::Vec3 position{0};
    engine::Vec3 rotation{0};  // Euler angles in degrees (pitch, yaw, roll)
    engine::Vec3 size{1};      // every side above 0
    engine::Color color{0.8f, 0.8f, 0.8f, 1};
};

// Reads "position", "rotation", "size" (every side above 0) and "color"; missing ones keep the
// values of `defaults`.
PropPlacement readPlacement(const engine::data::JsonObject& entry, const PropPlacement& defaults);

// A number that must not be negative; an error names the field.
float readNonNegative(const engine::data::JsonObject& entry, std::string_view field,
                      float fallback);

// An object under `parent` at the placement's pose (local to the parent).
engine::GameObject& createPropObject(engine::World& world, engine::GameObject& parent,
                                     const std::string& name, const PropPlacement& placement);

// A box of `size` on the object: a collider (a trigger if asked) and a renderer in `color`.
engine::render::MeshRenderer& addBox(engine::GameObject& object, engine::Vec3 size,
                                     engine::Color color, bool trigger = false);

// An invisible trigger volume: a child of `parent` on the Ground layer (static pieces; triggers
// block nothing and the ground and camera checks skip them), `size` centred at `localCenter`.
engine::GameObject& addTriggerVolume(engine::World& world, engine::GameObject& parent,
                                     const std::string& name, engine::Vec3 localCenter,
                                     engine::Vec3 size);

}  // namespace content
