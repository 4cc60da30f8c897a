#include "game/props/waypoint_follower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "game/props/waypoint_manager.h"

namespace game {

namespace {
constexpr float kTurnRate = 8.0f;  // slerp factor per second of frame time
using engine::math::sameBits;
}  // namespace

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
    engine::Transform* target = _target.get();
    if (!target) {
        PickNextTarget();
        return;
    }
    engine::Transform& own = transform();
    const engine::Vec3 position = own.position();
    engine::Vec3 offset = target->position() - position;
    offset.y = 0;
    const float distanceSquared = glm::dot(offset, offset);
    const float distance = std::sqrt(distanceSquared);  // glm::length, to the bit
    if (distance <= arriveDistance) {
        if (_walkedSinceArrival) ++_arrivals;
        _walkedSinceArrival = false;
        PickNextTarget();
        return;
    }
    const engine::Vec3 direction = distance > 1e-5f ? offset / distance : engine::Vec3{0};
    const bool turn = lookAtTarget && distanceSquared > 0.0001f;
    // Read before the move, which leaves the rotation as it is but would make the transform
    // work it out again.
    const engine::Quat rotation = turn ? own.rotation() : engine::Quat{};
    // The whole step, even near the waypoint; the height never changes.
    own.setPosition(position + direction * moveSpeed * deltaTime);
    _walkedSinceArrival = true;
    if (turn) TurnTowards(own, rotation, direction, std::min(deltaTime * kTurnRate, 1.0f));
}

// Walking a straight line, the facing and the turn often repeat to the bit from frame to frame
// (in a crowd's run about a quarter of the turns); a step whose inputs are all the last one's
// would give its result again, so it is left out (which leaves the transform's stamps where they
// are, not its values). Close to the facing, the turn also often comes out as the rotation the last
// one set, even from other inputs; setting that again would only give the same local rotation back.
void WaypointFollower::TurnTowards(engine::Transform& own, const engine::Quat& rotation,
                                   const engine::Vec3& direction, float amount) {
    if (!sameBits(direction, _facedDirection)) {
        _facing = engine::math::lookRotation(direction);
        _facedDirection = direction;
    }
    const engine::Transform* parentTransform = own.parent();
    const engine::ObjectId parent = parentTransform ? parentTransform->id() : engine::ObjectId{};
    const std::uint64_t parentStamp = parentTransform ? parentTransform->worldChangeStamp() : 0;
    Turn& last = _lastTurn;
    // Under an unchanged parent, setting the world rotation the last turn set gives the local
    // rotation it left, if that is still the one.
    const bool lastStands = last.known && parent == last.parent &&
                            parentStamp == last.parentStamp &&
                            sameBits(own.localRotation(), last.local);
    if (lastStands && sameBits(rotation, last.from) && sameBits(_facing, last.towards) &&
        sameBits(amount, last.amount))
        return;
    const engine::Quat turned = engine::math::slerp(rotation, _facing, amount);
    if (!lastStands || !sameBits(turned, last.turned)) own.setRotation(turned);
    last = {rotation, _facing, turned, own.localRotation(), amount, parent, parentStamp, true};
}

}  // namespace game
