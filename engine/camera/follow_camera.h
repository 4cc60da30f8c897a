#pragma once
// Third-person virtual camera. It looks along the followed transform's forward axis (the motor
// turns that transform for camera yaw and pitch) from a point cameraDistance behind the target's
// shoulder point (target + shoulderOffset turned by the target's yaw). The followed point lags
// behind the target with critically damped smoothing per camera axis (damping: x right, y up,
// z forward, smoothing times in seconds; 0 is rigid). Obstacles in cameraCollisionFilter between
// the target and the camera pull the camera in at once (a sphere of cameraRadius is cast); it eases
// back out over collisionDamping seconds once the way is clear.
//
// A FollowCamera only computes poses; the CameraBrain on the main camera updates the live one each
// frame and applies its pose.
#include <cstdint>
#include <vector>

#include "engine/camera/camera_pose.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"
#include "engine/physics/layers.h"

namespace engine::camera {

class FollowCamera : public engine::Component {
public:
    Ref<Transform> follow;
    float cameraDistance = 4;
    Vec3 shoulderOffset{0.6f, 0.2f, 0};
    Vec3 damping{0.1f, 0.3f, 0.1f};
    float cameraRadius = 0.2f;
    physics::LayerMask cameraCollisionFilter = physics::layerBit(physics::Layers::Default);
    float collisionDamping = 0.3f;
    int priority = 10;

    // The pose for the current target with neither damping nor obstacles; the current pose of its
    // own transform when nothing is followed.
    Vec3 desiredPosition() const;
    Quat desiredRotation() const;

    // Advances damping and obstacle avoidance by deltaTime and returns the new pose.
    CameraPose updateState(float deltaTime);
    // Forgets the damping history: the next update starts exactly on the target.
    void snapToTarget() { hasState_ = false; }
    const CameraPose& state() const { return state_; }

    // Order in which cameras became active; the brain prefers the latest among equal priorities.
    std::uint64_t activationSequence() const { return activationSequence_; }

    void OnEnable() override;

private:
    Vec3 shoulderPoint(const Vec3& targetPosition) const;

    CameraPose state_;
    bool hasState_ = false;
    Vec3 dampedTarget_{0};
    Vec3 dampVelocity_{0};  // in camera axes
    float currentDistance_ = 0;
    float distanceVelocity_ = 0;
    std::uint64_t activationSequence_ = 0;
};

}  // namespace engine::camera
