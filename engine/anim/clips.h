#pragma once
// The procedural clips of the capsule rig. A clip is a pose function: per bone an Euler offset
// (degrees, pitch x / yaw y / roll z, applied on top of the rest rotation) and a position offset
// (metres, on top of the rest position). Limbs hang along -y, so a negative pitch swings a leg or
// an arm forward and a positive pitch on a lower leg bends the knee.
#include <array>

#include "engine/anim/rig.h"

namespace engine::anim::clips {

struct BoneOffset {
    Vec3 euler{0};
    Vec3 position{0};
};
using Pose = std::array<BoneOffset, kBoneCount>;

// Gait cycles are normalised (0..1); the left foot strikes at 0, the right one at 0.5.
inline constexpr float kLeftFootContact = 0.0f;
inline constexpr float kRightFootContact = 0.5f;
inline constexpr float kWalkCycleSeconds = 1.0f;  // at the walk threshold speed
inline constexpr float kRunCycleSeconds = 0.7f;   // at the run threshold speed
inline constexpr float kJumpStartSeconds = 0.3f;
inline constexpr float kJumpLandSeconds = 0.3f;
inline constexpr float kLandEventSeconds = 0.1f;  // "OnLand" fires this far into JumpLand

Pose idle(float seconds);
Pose walk(float phase);
Pose run(float phase);
Pose fakeRun(float phase);         // running on the spot: run with a higher knee lift
Pose jumpStart(float normalized);  // take-off, 0..1
Pose inAir(float seconds);
Pose jumpLand(float normalized);  // absorbing the landing, 0..1

void accumulate(Pose& into, const Pose& pose, float weight);

}  // namespace engine::anim::clips
