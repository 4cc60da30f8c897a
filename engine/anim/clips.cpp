/*
 * Computes each pose from scratch out of a cycle phase, a time in seconds or a 0 to 1 progress,
 * keeping no state between calls. The gait cycles share one function and differ just in their
 * constants; the other poses set limb angles directly. Results blend by weighted addition into a
 * pose that starts at zero.
 */
#include "engine/anim/clips.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::anim::clips {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

BoneOffset& at(Pose& pose, Bone bone) {
    return pose[static_cast<int>(bone)];
}

// One side's limb angles (degrees): hip and shoulder pitch, knee and elbow bend, and the arm's
// spread, a roll away from the body.
struct Limbs {
    float hip = 0, knee = 0, shoulder = 0, spread = 0, elbow = 0;
};

struct Side {
    Bone upperLeg, lowerLeg, upperArm, lowerArm;
    float outward;  // the roll that spreads this side's arm away from the body
};
// Arms hang along -y, so a positive roll about z carries them towards +x: outward on the right,
// inward on the left, hence the -1.
const Side kLeft{Bone::UpperLegL, Bone::LowerLegL, Bone::UpperArmL, Bone::LowerArmL, -1};
const Side kRight{Bone::UpperLegR, Bone::LowerLegR, Bone::UpperArmR, Bone::LowerArmR, 1};

void setSide(Pose& pose, const Side& side, const Limbs& limbs) {
    at(pose, side.upperLeg).euler.x = limbs.hip;
    at(pose, side.lowerLeg).euler.x = limbs.knee;
    at(pose, side.upperArm).euler = {limbs.shoulder, 0, side.outward * limbs.spread};
    at(pose, side.lowerArm).euler.x = limbs.elbow;
}

void setLimbs(Pose& pose, const Limbs& left, const Limbs& right) {
    setSide(pose, kLeft, left);
    setSide(pose, kRight, right);
}

struct Gait {
    float legSwing, kneeBase, kneeLift, armSwing, armSpread, elbow, lean, twist, bob;
};

// At phase 0.25 of the walk c = 0 and s = 1: the right knee bends 5 + 40 = 45 degrees as its leg
// passes under the body, while the left stays at 5.
Pose gait(float phase, const Gait& g) {
    Pose pose{};
    const float c = std::cos(kTwoPi * phase);
    const float s = std::sin(kTwoPi * phase);
    // Left leg furthest forward at 0 (its contact), right leg at 0.5; each knee lifts mid-swing.
    // Arms swing against the legs.
    setLimbs(pose,
             {.hip = -g.legSwing * c,
              .knee = g.kneeBase + g.kneeLift * std::max(0.0f, -s),
              .shoulder = g.armSwing * c,
              .spread = g.armSpread,
              .elbow = -g.elbow},
             {.hip = g.legSwing * c,
              .knee = g.kneeBase + g.kneeLift * std::max(0.0f, s),
              .shoulder = -g.armSwing * c,
              .spread = g.armSpread,
              .elbow = -g.elbow});
    // The spine inherits the pelvis's opposite yaw, so the walk's twist of 5 degrees leaves the
    // chest turned about 2.5 at phase 0. The head takes back half the lean.
    at(pose, Bone::Spine).euler = {g.lean, g.twist * c, 0};
    at(pose, Bone::Head).euler.x = -0.5f * g.lean;
    at(pose, Bone::Pelvis).euler.y = -0.5f * g.twist * c;
    // Lowest at each contact.
    at(pose, Bone::Pelvis).position.y = -g.bob * (0.5f + 0.5f * std::cos(2.0f * kTwoPi * phase));
    return pose;
}

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

Pose idle(float seconds) {
    Pose pose{};
    const float breath = std::sin(kTwoPi * seconds / 3.0f);
    at(pose, Bone::Spine).euler.x = 1.5f * breath;
    at(pose, Bone::Head).euler = {-1.0f * breath, 3.0f * std::sin(kTwoPi * seconds / 7.0f), 0};
    const Limbs limbs{.knee = 3.0f, .spread = 4.0f + breath, .elbow = -8.0f};
    setLimbs(pose, limbs, limbs);
    return pose;
}

Pose walk(float phase) {
    return gait(phase, {25, 5, 40, 20, 6, 15, 3, 5, 0.03f});
}

Pose run(float phase) {
    return gait(phase, {40, 15, 80, 35, 10, 70, 12, 8, 0.05f});
}

Pose fakeRun(float phase) {
    return gait(phase, {30, 20, 95, 35, 10, 75, 8, 6, 0.05f});
}

Pose jumpStart(float normalized) {
    // The tuck is complete at 60 percent of the clip and then holds, because smooth clamps: 0.3
    // gives k = 0.5 and a left hip of -20 degrees.
    const float k = smooth(normalized / 0.6f);
    Pose pose{};
    setLimbs(pose, {-40.0f * k, 65.0f * k, -70.0f * k, 15.0f * k, -30.0f * k},
             {-25.0f * k, 45.0f * k, -70.0f * k, 15.0f * k, -30.0f * k});
    at(pose, Bone::Spine).euler.x = 8.0f * k;
    return pose;
}

Pose inAir(float seconds) {
    // The legs move in opposition: as the left hip goes from -35 to -15 degrees, the right goes
    // from 0 to -20.
    const float flail = std::sin(kTwoPi * seconds * 1.5f);
    Pose pose{};
    setLimbs(pose, {-25.0f + 10.0f * flail, 45.0f, -20.0f, 50.0f + 10.0f * flail, -25.0f},
             {-10.0f - 10.0f * flail, 35.0f, -20.0f, 50.0f - 10.0f * flail, -25.0f});
    at(pose, Bone::Spine).euler.x = -5.0f;
    return pose;
}

Pose jumpLand(float normalized) {
    // Deepest crouch at touch-down, standing up again by the end.
    const float k = 1.0f - smooth(normalized);
    Pose pose{};
    const Limbs limbs{-30.0f * k, 55.0f * k, -15.0f * k, 10.0f * k};
    setLimbs(pose, limbs, limbs);
    at(pose, Bone::Spine).euler.x = 15.0f * k;
    at(pose, Bone::Pelvis).position.y = -0.12f * k;
    return pose;
}

// Weights are not normalised here, so they must add up to 1 for an average: half of a -25 degree
// hip and half of a -40 one give -32.5.
void accumulate(Pose& into, const Pose& pose, float weight) {
    if (weight <= 0) return;
    for (int i = 0; i < kBoneCount; ++i) {
        into[i].euler += pose[i].euler * weight;
        into[i].position += pose[i].position * weight;
    }
}

}  // namespace engine::anim::clips
