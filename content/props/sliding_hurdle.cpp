/*
 * Builds a hurdle that moves towards a target given in one of two forms. A point is turned into an
 * object of its own during the build; a name is only stored by the reader, then checked against
 * the full list of entries and connected by a separate call once the named object exists. Until
 * that call, the build leaves the movement's target as the component made it.
 */
#include "content/props/sliding_hurdle.h"

#include <algorithm>
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/json_reader.h"
#include "engine/render/mesh_renderer.h"

#include "content/layers.h"
#include "engine/physics/collider.h"
#include "game/knockout/hurdle_explosion_trigger.h"
#include "game/props/butter_hurdle_movement.h"

namespace content {

SlidingHurdleProp readSlidingHurdle(const engine::data::JsonObject& entry) {
    entry.allowOnly(
        {"type", "name", "position", "rotation", "size", "color", "target", "delay", "speed"});
    SlidingHurdleProp prop;
    prop.name = entry.get("name", prop.name);
    prop.placement = readPlacement(entry, prop.placement);
    // The JSON type picks the form: a string is a name, an array is a point. After an error here
    // both forms may be unset, and the prop is still returned so that the remaining fields get
    // checked.
    if (const auto* target = entry.raw("target"); !target) {
        entry.error("", "missing field \"target\"");
    } else if (target->is_string()) {
        prop.targetEntry = entry.get("target", std::string());
        if (prop.targetEntry.empty()) entry.error("target", "names no entry (empty)");
    } else if (target->is_array()) {
        // The hurdle's own position serves only as the fallback for this read.
        prop.targetPoint = entry.get("target", prop.placement.position);
    } else {
        entry.error("target", "expected a point [x, y, z] or the name of an entry, got " +
                                  engine::data::describe(*target));
    }
    prop.delay = readNonNegative(entry, "delay", prop.delay);
    prop.speed = readNonNegative(entry, "speed", prop.speed);
    return prop;
}

void checkSlidingHurdleTarget(const engine::data::JsonObject& entry, const SlidingHurdleProp& prop,
                              const std::vector<std::string>& entryNames) {
    // Empty for a point target, and also for a target the reader has already reported, so no
    // second error follows.
    if (prop.targetEntry.empty()) return;
    // Comes before the count, because a hurdle whose name is unique would be found exactly once
    // and pass as its own target.
    if (prop.targetEntry == prop.name) {
        entry.error("target", "\"" + prop.targetEntry + "\" is the hurdle itself");
        return;
    }
    const auto count = std::count(entryNames.begin(), entryNames.end(), prop.targetEntry);
    if (count == 0)
        entry.error("target", "no block or prop is named \"" + prop.targetEntry + "\"");
    else if (count > 1)
        entry.error("target", "\"" + prop.targetEntry + "\" names " + std::to_string(count) +
                                  " entries; give the target a name of its own");
}

engine::GameObject& buildSlidingHurdle(engine::World& world, engine::GameObject& courseRoot,
                                       const SlidingHurdleProp& prop) {
    engine::GameObject& hurdle = createPropObject(world, courseRoot, prop.name, prop.placement);
    hurdle.setLayer(GameLayers::Hurdle);
    // The box is a trigger, so the hurdle detects a touch without blocking the character.
    auto& renderer = addBox(hurdle, prop.placement.size, prop.placement.color, true);
    hurdle.addComponent<game::HurdleExplosionTrigger>();

    auto& movement = hurdle.addComponent<game::ButterHurdleMovement>();
    if (prop.targetPoint) {
        engine::GameObject& point = world.createObject(prop.name + "Target");
        // Parented to the course root and not to the hurdle: as a child of the hurdle, the point
        // would move along with it and never be reached.
        point.transform().setParent(&courseRoot.transform(), false);
        point.transform().setLocalPosition(*prop.targetPoint);
        movement.target = &point.transform();
    }
    // Relies on addBox above having already added the collider.
    movement._boxCollider = hurdle.getComponent<engine::physics::BoxCollider>();
    movement._meshRenderer = &renderer;
    movement.delay = prop.delay;
    movement.speed = prop.speed;
    return hurdle;
}

void setSlidingHurdleTarget(engine::GameObject& hurdle, engine::Transform& target) {
    // An object without the movement component is left as it is, with no error.
    if (auto* movement = hurdle.getComponent<game::ButterHurdleMovement>())
        movement->target = &target;
}

}  // namespace content
