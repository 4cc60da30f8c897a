/*
 * Update runs through stages, and a frame spent on one does not reach the next: wait out the start
 * delay, pick a target, walk, arrive and pick again. A frame that picks a target therefore does
 * not move the character. With no manager or no waypoint _target stays empty, and Update tries
 * again on the next frame.
 */
#include "game/props/waypoint_follower.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "game/props/waypoint_manager.h"

namespace game {

namespace {
constexpr float kTurnRate = 8.0f;  // slerp factor per second of frame time
}

void WaypointFollower::Start() {
    EnsureManager();
    if (randomStartDelay) _startDelay = world().random().range(startDelayMin, startDelayMax);
    // With a delay pending, the first pick is left to Update, when the delay runs out.
    if (_startDelay <= 0) PickNextTarget();
}

void WaypointFollower::EnsureManager() {
    if (manager) return;
    // Runs only while this follower has no manager.
    const engine::Vec3 own = transform().position();
    WaypointManager* nearest = nullptr;
    float best = 0;
    for (WaypointManager* candidate : world().enabledComponents<WaypointManager>()) {
        if (!candidate->isActiveAndEnabled()) continue;
        const engine::Vec3 offset = candidate->transform().position() - own;
        const float distanceSquared = glm::dot(offset, offset);
        // Squared distances order the candidates just as true ones would, without a square root.
        // On a tie the earlier candidate stays.
        if (!nearest || distanceSquared < best) {
            nearest = candidate;
            best = distanceSquared;
        }
    }
    if (nearest) manager = nearest;
}

void WaypointFollower::PickNextTarget() {
    EnsureManager();
    if (!manager) return;
    _target = manager->GetRandomWaypoint(_target.get());
    // The fallback does not exclude the current waypoint, so it can return the one just reached.
    if (!_target) _target = manager->GetClosestWaypoint(transform().position());
}

void WaypointFollower::Update() {
    const float deltaTime = world().time().deltaTime;
    if (_startDelay > 0) {
        _startDelay -= deltaTime;
        if (_startDelay > 0) return;
        PickNextTarget();
        return;
    }
    if (!_target) {
        PickNextTarget();
        return;
    }
    engine::Transform& own = transform();
    const engine::Vec3 position = own.position();
    engine::Vec3 offset = _target->position() - position;
    offset.y = 0;
    const float distance = glm::length(offset);
    if (distance <= arriveDistance) {
        // A follower that is handed the waypoint it already stands on arrives again every frame;
        // the flag keeps those repeats out of the count.
        if (_walkedSinceArrival) ++_arrivals;
        _walkedSinceArrival = false;
        PickNextTarget();
        return;
    }
    // With an arriveDistance of 0 the distance can be tiny here, and the zero direction avoids
    // dividing by it.
    const engine::Vec3 direction = distance > 1e-5f ? offset / distance : engine::Vec3{0};
    // The whole step, even near the waypoint; the height never changes.
    own.setPosition(position + direction * moveSpeed * deltaTime);
    _walkedSinceArrival = true;
    // The squared limit means 0.01 units: closer than that, the character keeps its facing.
    if (lookAtTarget && glm::dot(offset, offset) > 0.0001f) {
        const engine::Quat facing = engine::math::lookRotation(direction);
        // A 0.025 s frame turns a fifth of the remaining way (0.025 x 8 = 0.2); from 0.125 s on,
        // the turn completes in one frame.
        own.setRotation(
            engine::math::slerp(own.rotation(), facing, std::min(deltaTime * kTurnRate, 1.0f)));
    }
}

}  // namespace game
