/*
 * Picks the follow camera to show each frame and writes its pose into this object's transform,
 * easing over when the choice changes. OnEnable only raises a flag; the next LateUpdate captures
 * the blend's starting pose, just before it overwrites the transform.
 */
#include "engine/camera/camera_brain.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine::camera {

void CameraBrain::OnEnable() {
    // Coming back after something else drove the camera: start from wherever it is now.
    if (!appliedOnce_) return;
    restartBlend_ = true;
    if (FollowCamera* live = live_.get()) live->snapToTarget();
}

FollowCamera* CameraBrain::chooseCamera() const {
    FollowCamera* best = nullptr;
    for (FollowCamera* candidate : world().enabledComponents<FollowCamera>()) {
        if (!best || candidate->priority > best->priority ||
            (candidate->priority == best->priority &&
             candidate->activationSequence() > best->activationSequence()))
            best = candidate;
    }
    return best;
}

void CameraBrain::LateUpdate() {
    FollowCamera* camera = chooseCamera();
    if (!camera) return;  // nothing to follow: the pose stays as others left it
    Transform& self = transform();
    const float deltaTime = world().time().deltaTime;

    if (camera != live_.get()) {
        // A camera that was not live has not been updated, so its damping state may be stale.
        camera->snapToTarget();
        live_ = camera;
        if (appliedOnce_) restartBlend_ = true;
    }
    if (restartBlend_) {
        restartBlend_ = false;
        blendFrom_ = {self.position(), self.rotation()};
        blendElapsed_ = 0;
        // A blendTime of zero or less cuts at once and skips the division below.
        blending_ = blendTime > 0;
    }

    // The live camera keeps updating during a blend, so the view eases towards a moving pose.
    CameraPose pose = camera->updateState(deltaTime);
    if (blending_) {
        blendElapsed_ += deltaTime;
        const float t = math::clamp01(blendElapsed_ / blendTime);
        // Smooth step: t = 0.25 gives 0.156 and t = 0.5 gives 0.5.
        const float eased = t * t * (3.0f - 2.0f * t);
        pose.position = math::lerp(blendFrom_.position, pose.position, eased);
        pose.rotation = math::slerp(blendFrom_.rotation, pose.rotation, eased);
        if (t >= 1) blending_ = false;
    }
    self.setPositionAndRotation(pose.position, pose.rotation);
    appliedOnce_ = true;
}

}  // namespace engine::camera
