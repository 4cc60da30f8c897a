/*
 * Turns a followed transform into a camera pose that trails it and moves in front of obstacles.
 * updateState smooths the followed point, offsets it to the shoulder, sweeps a sphere out to that
 * shoulder and then backwards, and derives the distance from the hits. The smoothed point,
 * velocities and distance carry over between calls until hasState_ is cleared, which restarts them
 * on the target. With no target, the pose is that of the component's own transform.
 */
#include "engine/camera/follow_camera.h"

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace engine::camera {

namespace {
// Counts the activations of one world's follow cameras.
struct ActivationCounter {
    std::uint64_t last = 0;
};
}  // namespace

void FollowCamera::OnEnable() {
    // Enabling a camera again gives it a newer number, so it then wins ties in priority.
    activationSequence_ = ++world().state<ActivationCounter>().last;
}

Quat FollowCamera::desiredRotation() const {
    const Transform* target = follow.get();
    return target ? target->rotation() : transform().rotation();
}

Vec3 FollowCamera::shoulderPoint(const Vec3& targetPosition) const {
    // The shoulder stays level however far the target pitches.
    const Quat heading = math::fromEuler(0, math::eulerYaw(desiredRotation()), 0);
    return targetPosition + heading * shoulderOffset;
}

Vec3 FollowCamera::desiredPosition() const {
    const Transform* target = follow.get();
    if (!target) return transform().position();
    // The full rotation is used here, so pitch swings the camera up or down around the level
    // shoulder.
    return shoulderPoint(target->position()) - math::forward(target->rotation()) * cameraDistance;
}

CameraPose FollowCamera::updateState(float deltaTime) {
    const Transform* target = follow.get();
    if (!target) {
        state_ = {transform().position(), transform().rotation()};
        return state_;
    }
    const Quat rotation = target->rotation();
    const Vec3 targetPosition = target->position();
    // With a zero step the smoothing holds still, but an obstacle can still pull the camera in.
    const bool advancing = deltaTime > 0;

    if (!hasState_) {
        dampedTarget_ = targetPosition;
        dampVelocity_ = Vec3{0};
        currentDistance_ = cameraDistance;
        distanceVelocity_ = 0;
        hasState_ = true;
    } else if (advancing) {
        // The followed point's lag behind the target, smoothed per camera axis.
        Vec3 lag = glm::conjugate(rotation) * (dampedTarget_ - targetPosition);
        // The conjugate of a unit rotation is its inverse, so the lag is now in camera axes and
        // each can have its own smoothing time.
        for (int axis = 0; axis < 3; ++axis) {
            if (damping[axis] > 0) {
                lag[axis] = math::smoothDamp(lag[axis], 0.0f, dampVelocity_[axis], damping[axis],
                                             deltaTime);
            } else {
                lag[axis] = 0;
                // Cleared so that damping switched on later starts from rest.
                dampVelocity_[axis] = 0;
            }
        }
        // Back to world space: the smoothed lag is added to the target's present position.
        dampedTarget_ = targetPosition + rotation * lag;
    }

    const Vec3 back = -math::forward(rotation);
    Vec3 pivot = shoulderPoint(dampedTarget_);
    float allowed = cameraDistance;
    if (const auto* physics = world().system<physics::PhysicsWorld>()) {
        const float radius = cameraRadius > 0 ? cameraRadius : 0.0f;
        const auto ignore = physics::QueryTriggerInteraction::Ignore;
        physics::RaycastHit hit;
        // Target to shoulder first, so a shoulder offset into a wall cannot see through it.
        const Vec3 toShoulder = pivot - dampedTarget_;
        const float shoulderLength = glm::length(toShoulder);
        // Skips a near-zero offset, which has no usable direction to divide out.
        if (shoulderLength > 1e-4f &&
            physics->sphereCast(dampedTarget_, radius, toShoulder / shoulderLength, shoulderLength,
                                cameraCollisionFilter, &hit, ignore))
            pivot = dampedTarget_ + toShoulder / shoulderLength * hit.distance;
        // Cast from the pivot as shortened above, so the backward sweep starts on the target's
        // side of a wall.
        if (cameraDistance > 0 && physics->sphereCast(pivot, radius, back, cameraDistance,
                                                      cameraCollisionFilter, &hit, ignore))
            allowed = hit.distance;
    }
    // In at once (never through the course), back out smoothly once the way is clear.
    if (allowed < currentDistance_ || collisionDamping <= 0) {
        // With a distance of 4 and a hit at 1.5, the camera is at 1.5 in this same update; the
        // velocity is dropped so the way back out starts from rest.
        currentDistance_ = allowed;
        distanceVelocity_ = 0;
    } else if (advancing) {
        currentDistance_ = math::smoothDamp(currentDistance_, allowed, distanceVelocity_,
                                            collisionDamping, deltaTime);
    }
    state_ = {pivot + back * currentDistance_, rotation};
    return state_;
}

}  // namespace engine::camera
