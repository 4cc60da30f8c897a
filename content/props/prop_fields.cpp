/*
 * Holds the steps the prop readers and builders share. On the reading side, a bad value is
 * reported on its entry and replaced by the caller's default, so reading goes on and later fields
 * are still checked. On the building side, an object is first placed under its parent and then
 * given its box or a trigger volume, both measured in the object's own space.
 */
#include "content/props/prop_fields.h"

#include "content/layers.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/json_reader.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace content {

PropPlacement readPlacement(const engine::data::JsonObject& entry, const PropPlacement& defaults) {
    PropPlacement placement = defaults;
    placement.position = entry.get("position", placement.position);
    placement.rotation = entry.get("rotation", placement.rotation);
    if (entry.has("size")) {
        const engine::Vec3 size = entry.get("size", placement.size);
        // One bad side drops the whole size: [2, 0, 10] is reported and all three default sides
        // stay. A NaN side fails the comparison too.
        if (size.x > 0 && size.y > 0 && size.z > 0)
            placement.size = size;
        else
            entry.error("size", "every side must be above 0, got " +
                                    engine::data::describe(*entry.raw("size")));
    }
    placement.color = entry.get("color", placement.color);
    return placement;
}

float readNonNegative(const engine::data::JsonObject& entry, std::string_view field,
                      float fallback) {
    const float value = entry.get(field, fallback);
    // Written as the passing case so that NaN, for which every comparison is false, falls through
    // to the error and the fallback; 0 itself passes.
    if (value >= 0) return value;
    entry.error(field, "must be 0 or above, got " + engine::data::formatNumber(value));
    return fallback;
}

engine::GameObject& createPropObject(engine::World& world, engine::GameObject& parent,
                                     const std::string& name, const PropPlacement& placement) {
    engine::GameObject& object = world.createObject(name);
    object.transform().setParent(&parent.transform(), false);
    // Set after the parent, so that position and rotation count in the parent's space.
    object.transform().setLocalPosition(placement.position);
    object.transform().setLocalEulerAngles(placement.rotation);
    return object;
}

engine::render::MeshRenderer& addBox(engine::GameObject& object, engine::Vec3 size,
                                     engine::Color color, bool trigger) {
    auto& collider = object.addComponent<engine::physics::BoxCollider>();
    // The size goes into the collider and the mesh and the transform's scale is left alone, so
    // children of the object, such as a trigger volume, aren't stretched by it.
    collider.size = size;
    collider.isTrigger = trigger;
    auto& renderer = object.addComponent<engine::render::MeshRenderer>();
    renderer.mesh = engine::render::Mesh::box(size);
    renderer.material = engine::render::Material::make(color);
    return renderer;
}

engine::GameObject& addTriggerVolume(engine::World& world, engine::GameObject& parent,
                                     const std::string& name, engine::Vec3 localCenter,
                                     engine::Vec3 size) {
    engine::GameObject& volume = world.createObject(name);
    volume.setLayer(GameLayers::Ground);
    volume.transform().setParent(&parent.transform(), false);
    volume.transform().setLocalPosition(localCenter);
    auto& collider = volume.addComponent<engine::physics::BoxCollider>();
    collider.size = size;
    collider.isTrigger = true;
    return volume;
}

}  // namespace content
