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

struct Gait {
    float legSwing, kneeBase, kneeLift, armSwing, armSpread, elbow, lean, twist, bob;
};

Pose gait(float phase, const Gait& g) {
    Pose pose{};
    const float c = std::cos(kTwoPi * phase);
    const float s = std::sin(kTwoPi * phase);
    // Left leg furthest forward at 0 (its contact), right leg at 0.5; each knee lifts mid-swing.
    at(pose, Bone::UpperLegL).euler.x = -g.legSwing * c;
    at(pose, Bone::UpperLegR).euler.x = g.legSwing * c;
    at(pose, Bone::LowerLegL).euler.x = g.kneeBase + g.kneeLift * std::max(0.0f, -s);
    at(pose, Bone::LowerLegR).euler.x = g.kneeBase + g.kneeLift * std::max(0.0f, s);
    // Arms swing against the legs.
    at(pose, Bone::UpperArmL).euler = {g.armSwing * c, 0, -g.armSpread};
    at(pose, Bone::UpperArmR).euler = {-g.armSwing * c, 0, g.armSpread};
    at(pose, Bone::LowerArmL).euler.x = -g.elbow;
    at(pose, Bone::LowerArmR).euler.x = -g.elbow;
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
    at(pose, Bone::UpperArmL).euler.z = -4.0f - breath;
    at(pose, Bone::UpperArmR).euler.z = 4.0f + breath;
    at(pose, Bone::LowerArmL).euler.x = -8.0f;
    at(pose, Bone::LowerArmR).euler.x = -8.0f;
    at(pose, Bone::LowerLegL).euler.x = 3.0f;
    at(pose, Bone::LowerLegR).euler.x = 3.0f;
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
    const float k = smooth(normalized / 0.6f);
    Pose pose{};
    at(pose, Bone::UpperLegL).euler.x = -40.0f * k;
    at(pose, Bone::UpperLegR).euler.x = -25.0f * k;
    at(pose, Bone::LowerLegL).euler.x = 65.0f * k;
    at(pose, Bone::LowerLegR).euler.x = 45.0f * k;
    at(pose, Bone::UpperArmL).euler = {-70.0f * k, 0, -15.0f * k};
    at(pose, Bone::UpperArmR).euler = {-70.0f * k, 0, 15.0f * k};
    at(pose, Bone::LowerArmL).euler.x = -30.0f * k;
    at(pose, Bone::LowerArmR).euler.x = -30.0f * k;
    at(pose, Bone::Spine).euler.x = 8.0f * k;
    return pose;
}

Pose inAir(float seconds) {
    const float flail = std::sin(kTwoPi * seconds * 1.5f);
    Pose pose{};
    at(pose, Bone::UpperLegL).euler.x = -25.0f + 10.0f * flail;
    at(pose, Bone::UpperLegR).euler.x = -10.0f - 10.0f * flail;
    at(pose, Bone::LowerLegL).euler.x = 45.0f;
    at(pose, Bone::LowerLegR).euler.x = 35.0f;
    at(pose, Bone::UpperArmL).euler = {-20.0f, 0, -50.0f - 10.0f * flail};
    at(pose, Bone::UpperArmR).euler = {-20.0f, 0, 50.0f - 10.0f * flail};
    at(pose, Bone::LowerArmL).euler.x = -25.0f;
    at(pose, Bone::LowerArmR).euler.x = -25.0f;
    at(pose, Bone::Spine).euler.x = -5.0f;
    return pose;
}

Pose jumpLand(float normalized) {
    // Deepest crouch at touch-down, standing up again by the end.
    const float k = 1.0f - smooth(normalized);
    Pose pose{};
    at(pose, Bone::UpperLegL).euler.x = -30.0f * k;
    at(pose, Bone::UpperLegR).euler.x = -30.0f * k;
    at(pose, Bone::LowerLegL).euler.x = 55.0f * k;
    at(pose, Bone::LowerLegR).euler.x = 55.0f * k;
    at(pose, Bone::UpperArmL).euler = {-15.0f * k, 0, -10.0f * k};
    at(pose, Bone::UpperArmR).euler = {-15.0f * k, 0, 10.0f * k};
    at(pose, Bone::Spine).euler.x = 15.0f * k;
    at(pose, Bone::Pelvis).position.y = -0.12f * k;
    return pose;
}

void accumulate(Pose& into, const Pose& pose, float weight) {
    if (weight <= 0) return;
    for (int i = 0; i < kBoneCount; ++i) {
        into[i].euler += pose[i].euler * weight;
        into[i].position += pose[i].position * weight;
    }
}

}  // namespace engine::anim::clips
