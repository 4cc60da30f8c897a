/*
 * Fills a list of waypoints and ties characters to followers that walk between them. Awake takes
 * the waypoints first, then sends each listed character through BindFollower, the same step
 * RegisterCharacter uses for late arrivals. The two lookups read that shared list, and both allow
 * for entries that no longer exist.
 */
#include "game/props/waypoint_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/props/waypoint_follower.h"

namespace game {

namespace {
constexpr int kMaxDraws = 8;
}

void WaypointManager::Awake() {
    // A list that already has entries is kept as it is; children are added only to an empty one.
    if (populateFromChildrenAtStart && waypoints.empty()) {
        const engine::Transform* root = waypointsRoot ? waypointsRoot.get() : &transform();
        for (engine::Transform* child : root->children()) waypoints.emplace_back(child);
    }
    if (autoAssignFollowers && !characters.empty()) {
        for (const auto& character : characters)
            if (character) BindFollower(*character);
    }
}

void WaypointManager::BindFollower(engine::Transform& character) {
    engine::GameObject& object = character.gameObject();
    WaypointFollower* follower = object.getComponent<WaypointFollower>();
    if (!follower) follower = &object.addComponent<WaypointFollower>();  // speed 2 already
    follower->manager = this;
    // A positive speed is kept. Otherwise, with the defaults 2.0 and 0.5, the draw lands between
    // 1.5 and 2.5.
    if (follower->moveSpeed <= 0) {
        const float spread = world().random().range(-speedVariance, speedVariance);
        // The floor matters when the variance exceeds the default: 2.0 with a spread of -3 would
        // give -1, and becomes 0.01.
        follower->moveSpeed = std::max(defaultMoveSpeed + spread, 0.01f);
    }
}

void WaypointManager::RegisterCharacter(engine::Transform* ch, bool assignFollower) {
    if (!ch) return;
    if (std::find(characters.begin(), characters.end(), ch) == characters.end())
        characters.emplace_back(ch);
    // Runs for a character already listed too, so registering again can rebind it to this manager.
    if (assignFollower) BindFollower(*ch);
}

engine::Transform* WaypointManager::GetRandomWaypoint(const engine::Transform* exclude) {
    if (waypoints.empty()) return nullptr;
    // A lone waypoint is returned even when it is the excluded one.
    if (waypoints.size() == 1) return waypoints.front().get();
    const int count = static_cast<int>(waypoints.size());
    engine::Transform* pick = nullptr;
    // The cap ends the loop even if every entry equals exclude; after eight such draws, exclude
    // itself is returned.
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        pick = waypoints[world().random().range(0, count)].get();
        if (pick != exclude) break;
    }
    return pick;
}

engine::Transform* WaypointManager::GetClosestWaypoint(engine::Vec3 worldPos) const {
    engine::Transform* closest = nullptr;
    float best = 0;
    for (const auto& waypoint : waypoints) {
        engine::Transform* t = waypoint.get();
        if (!t) continue;
        const engine::Vec3 offset = t->position() - worldPos;
        const float distanceSquared = glm::dot(offset, offset);
        // The first existing waypoint is taken whatever its distance, so the initial best of 0 is
        // never compared.
        if (!closest || distanceSquared < best) {
            closest = t;
            best = distanceSquared;
        }
    }
    return closest;
}

}  // namespace game
