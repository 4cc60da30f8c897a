#pragma once
// Plays a wanderer's walk: every frame, before the Animator poses the rig, it writes the speed at
// which the character actually moved ("Speed") and a stride rate that keeps its feet from
// sliding ("MotionSpeed"), so a wanderer walks at its follower's speed and idles while it stands.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/math/math.h"

namespace engine::anim {
class Animator;
}

namespace game {

class WandererWalkAnimation : public engine::Component {
public:
    // LateUpdate ahead of the Animator's (-100), after every Update (the follower's step).
    static constexpr int kExecutionOrder = -110;

    float MeasuredSpeed() const { return _speed; }

    int executionOrder() const override { return kExecutionOrder; }
    void Start() override;
    void LateUpdate() override;

private:
    engine::anim::Animator* FindAnimator();  // and its parameters' places

    engine::Ref<engine::anim::Animator> _animator;  // found on the first frame that needs it
    int _speedIndex = 0;                            // its parameters' places (floatIndex)
    int _motionSpeedIndex = 0;
    engine::Vec3 _lastPosition{0};
    float _speed = 0;
};

}  // namespace game
