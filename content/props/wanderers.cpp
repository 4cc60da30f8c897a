/*
 * Turns a "wanderers" JSON entry into a checked WanderersProp, then builds that group as scene
 * objects. Reading reports each problem on the entry and carries on, so the caller still gets a
 * group back, with a negative count or bad start index kept out of it. Building runs in a fixed
 * order: the manager's object, the waypoints below it, the characters placed on those waypoints,
 * and last the WaypointManager component, which needs the finished character list when it wakes.
 */
#include "content/props/wanderers.h"

#include <string>

#include "content/layers.h"
#include "content/props/prop_fields.h"
#include "engine/anim/animator.h"
#include "engine/anim/capsule_rig.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/json_reader.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/blob_shadow.h"
#include "game/props/wanderer_walk_animation.h"
#include "game/props/waypoint_follower.h"
#include "game/props/waypoint_manager.h"

namespace content {

namespace {
// A little smaller than the player, so the player still reads as the one to watch.
constexpr float kWandererHeight = 1.7f;
constexpr float kWandererRadius = 0.26f;
}  // namespace

WanderersProp readWanderers(const engine::data::JsonObject& entry) {
    // A field read below must also be listed here; "type" is accepted but not read in this
    // function.
    entry.allowOnly({"type", "name", "waypoints", "characters", "startAt", "moveSpeed",
                     "defaultMoveSpeed", "speedVariance", "color"});
    WanderersProp group;
    group.name = entry.get("name", group.name);
    group.waypoints = entry.list<engine::Vec3>("waypoints");
    // A missing field and a literally empty array get separate messages. A non-empty array from
    // which no waypoint could be read is not called empty here.
    if (!entry.has("waypoints"))
        entry.error("", "missing field \"waypoints\" (at least one waypoint)");
    else if (group.waypoints.empty() && entry.raw("waypoints")->is_array() &&
             entry.raw("waypoints")->empty())
        entry.error("waypoints", "needs at least one waypoint");
    group.characters = entry.get<std::int32_t>("characters", group.characters);
    if (group.characters < 0) {
        entry.error("characters", "must be 0 or above, got " + std::to_string(group.characters));
        // Continuing with 0 keeps the count comparison below and the build loop on a valid number:
        // an entry with -2 characters builds none.
        group.characters = 0;
    }
    // Start indices are checked against the waypoints actually read, so those have to be read
    // first. With 3 waypoints, 0 to 2 pass while -1 and 3 are reported.
    const std::size_t count = group.waypoints.size();
    group.startAt =
        entry.list<std::int32_t>("startAt", [count](const std::int32_t& index) -> std::string {
            if (index >= 0 && static_cast<std::size_t>(index) < count) return "";
            return std::to_string(index) + " is not a waypoint index (the group has " +
                   std::to_string(count) + " waypoints)";
        });
    // The raw array shows whether indices were dropped. For 3 characters and 3 waypoints, [0, 2]
    // is reported as two entries for three characters, while [0, 2, 9] only gets the index
    // message, because 3 raw entries no longer match the 2 kept. An absent "startAt" skips the
    // check.
    const engine::data::Json* startAt = entry.raw("startAt");
    // Entries that are not indices were reported above; the count is checked on a clean list.
    if (startAt && startAt->is_array() && startAt->size() == group.startAt.size() &&
        static_cast<int>(group.startAt.size()) != group.characters)
        entry.error("startAt", "has " + std::to_string(group.startAt.size()) + " entries for " +
                                   std::to_string(group.characters) + " characters (one each)");
    group.moveSpeed = readNonNegative(entry, "moveSpeed", group.moveSpeed);
    group.defaultMoveSpeed = readNonNegative(entry, "defaultMoveSpeed", group.defaultMoveSpeed);
    group.speedVariance = readNonNegative(entry, "speedVariance", group.speedVariance);
    group.color = entry.get("color", group.color);
    return group;
}

namespace {

engine::GameObject& buildWanderer(engine::World& world, engine::GameObject& parent,
                                  const std::string& name, engine::Vec3 position,
                                  engine::Color color) {
    auto& root = world.createObject(name);
    root.transform().setParent(&parent.transform(), false);
    // Placed after parenting, so attaching to the parent cannot shift the position afterwards.
    root.transform().setPosition(position);
    // The bones only show and animate; one kinematic capsule on the ragdoll layer stands for the
    // whole body: it shoves crates out of its way and lets the player pass through, as the
    // player's own bones do.
    root.setLayer(GameLayers::Ragdoll);
    root.addConfiguredComponent<engine::physics::Rigidbody>(
        [](engine::physics::Rigidbody& body) { body.setKinematic(true); });
    root.addConfiguredComponent<engine::physics::CapsuleCollider>(
        [](engine::physics::CapsuleCollider& capsule) {
            capsule.radius = kWandererRadius;
            capsule.height = kWandererHeight;
            // The centre sits half the height up, at 0.85, which puts the root's origin at the
            // feet, where the waypoint position goes.
            capsule.center = {0, kWandererHeight / 2, 0};
        });
    auto& animator = root.addComponent<engine::anim::Animator>();
    // Nothing but their renderers looks at a wanderer's bones.
    animator.cullingMode = engine::anim::CullingMode::CullUpdateTransforms;
    // The rig takes the same height as the collider, so the visible body and the capsule agree.
    // Without bodies on the bones, the animator has nothing to release as a ragdoll when it is
    // disabled, and skipping poses off screen leaves collisions unchanged.
    animator.rig = engine::anim::buildCapsuleRig(
        root, {.height = kWandererHeight, .addBodies = false, .color = color});
    root.addComponent<game::WandererWalkAnimation>();
    root.addComponent<engine::render::BlobShadow>().radius = 0.4f;
    return root;
}

}  // namespace

// The wanderers become children of the given parent, beside the manager rather than below it, so
// the manager's own children are just the waypoints.
engine::GameObject& buildWanderers(engine::World& world, engine::GameObject& parent,
                                   const WanderersProp& group) {
    auto& managerObject = world.createObject(group.name);
    managerObject.transform().setParent(&parent.transform(), false);
    std::vector<engine::Transform*> waypoints;
    for (std::size_t i = 0; i < group.waypoints.size(); ++i) {
        auto& waypoint = world.createObject(group.name + ".Waypoint" + std::to_string(i));
        waypoint.transform().setParent(&managerObject.transform(), false);
        waypoint.transform().setPosition(group.waypoints[i]);
        waypoints.push_back(&waypoint.transform());
    }
    // The characters are listed before the manager wakes (it is added last), so it binds them.
    std::vector<engine::Ref<engine::Transform>> characters;
    // Without waypoints no character is built, which also keeps the modulo below from dividing by
    // zero. The manager is still created, with an empty list.
    for (int i = 0; i < group.characters && !waypoints.empty(); ++i) {
        // Characters beyond the end of startAt take the waypoints in turn by their own number:
        // with 3 waypoints and no startAt, five characters start at 0, 1, 2, 0, 1. Given indices
        // are used as they are, so a group filled in by code must keep them in range, as
        // readWanderers does.
        const std::size_t start = static_cast<std::size_t>(i) < group.startAt.size()
                                      ? static_cast<std::size_t>(group.startAt[i])
                                      : static_cast<std::size_t>(i) % waypoints.size();
        auto& wanderer = buildWanderer(world, parent, group.name + ".Wanderer" + std::to_string(i),
                                       waypoints[start]->position(), group.color);
        wanderer.addComponent<game::WaypointFollower>().moveSpeed = group.moveSpeed;
        characters.emplace_back(&wanderer.transform());
    }
    // The lambda moves the local list into the manager, so the list must not be used after this
    // call.
    managerObject.addConfiguredComponent<game::WaypointManager>([&](game::WaypointManager& m) {
        m.characters = std::move(characters);
        m.defaultMoveSpeed = group.defaultMoveSpeed;
        m.speedVariance = group.speedVariance;
    });
    return managerObject;
}

}  // namespace content
