/*
 * Turns the ground distance covered since the previous frame into the animator's speed and stride
 * parameters. LateUpdate calls FindAnimator whenever its reference is empty, which renews both
 * parameter indices along with it.
 */
#include "game/props/wanderer_walk_animation.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace game {

namespace {
const int kSpeed = engine::anim::Animator::stringToHash("Speed");
const int kMotionSpeed = engine::anim::Animator::stringToHash("MotionSpeed");
}  // namespace

void WandererWalkAnimation::Start() {
    // Otherwise the first measurement would start from the zero vector and could show a huge
    // speed.
    _lastPosition = transform().position();
}

engine::anim::Animator* WandererWalkAnimation::FindAnimator() {
    engine::anim::Animator* animator = getComponent<engine::anim::Animator>();
    if (!animator) return nullptr;
    _animator = animator;
    _speedIndex = animator->floatIndex(kSpeed);
    _motionSpeedIndex = animator->floatIndex(kMotionSpeed);
    return animator;
}

void WandererWalkAnimation::LateUpdate() {
    const engine::Vec3 position = transform().position();
    engine::Vec3 moved = position - _lastPosition;
    moved.y = 0;
    // Stored before the pause check, so a move during a paused frame does not inflate the next
    // speed.
    _lastPosition = position;
    const float deltaTime = world().time().deltaTime;
    if (deltaTime <= 0) return;  // a paused frame keeps the last pose
    _speed = glm::length(moved) / deltaTime;
    engine::anim::Animator* animator = _animator.get();
    if (!animator && !(animator = FindAnimator())) return;
    animator->setFloatAt(_speedIndex, _speed);
    // The walk clip's stride is made for walkSpeedThreshold; slower walkers step more slowly.
    const float walk = std::max(animator->walkSpeedThreshold, 0.01f);
    // With a threshold of 2, speed 1 gives 0.5 and speed 3 is capped at 1; standing still gives 1,
    // not 0.
    animator->setFloatAt(_motionSpeedIndex, _speed > 0 ? std::min(_speed / walk, 1.0f) : 1.0f);
}

}  // namespace game
