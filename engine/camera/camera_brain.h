#pragma once
// CameraBrain: sits on the main camera's object and, in its LateUpdate (run after every other
// LateUpdate), writes the pose of the live FollowCamera into its own transform. The live camera is
// the active, enabled FollowCamera of the highest priority (the most recently activated one among
// equals).
//
// Disabled, it writes nothing: whatever else sets the camera's pose wins. When it is enabled again,
// or the live camera changes, it blends from the pose the camera has at that moment to the live
// camera over `blendTime` seconds (smooth step), so the view glides instead of jumping. The very
// first pose it applies is a cut.
#include "engine/camera/camera_pose.h"
#include "engine/camera/follow_camera.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine::camera {

class CameraBrain : public engine::Component {
public:
    static constexpr int kExecutionOrder = 1'000'000;

    float blendTime = 0.5f;

    FollowCamera* liveCamera() const { return live_.get(); }
    bool isBlending() const { return blending_; }

    int executionOrder() const override { return kExecutionOrder; }
    void OnEnable() override;
    void LateUpdate() override;

private:
    FollowCamera* chooseCamera() const;

    Ref<FollowCamera> live_;
    bool appliedOnce_ = false;
    bool restartBlend_ = false;
    bool blending_ = false;
    float blendElapsed_ = 0;
    CameraPose blendFrom_;
};

}  // namespace engine::camera
