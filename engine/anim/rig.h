#pragma once
// The character's rig: eleven named bones, each a Transform with the local pose it has at rest and
// (optionally) the rigid body that makes it a ragdoll limb. The Animator writes bone poses as
// offsets from the rest pose; the rest pose is what it restores when it takes the bones back.
#include <array>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace engine {
class GameObject;
namespace physics {
class Rigidbody;
}
}  // namespace engine

namespace engine::anim {

// Left is the character's -x side (it faces +z, +x is its right).
enum class Bone : int {
    Pelvis,
    Spine,
    Head,
    UpperArmL,
    LowerArmL,
    UpperArmR,
    LowerArmR,
    UpperLegL,
    LowerLegL,
    UpperLegR,
    LowerLegR,
};
inline constexpr int kBoneCount = 11;

// The bone's object name in the hierarchy ("Pelvis", "UpperArmL", ...).
std::string_view boneName(Bone bone);

struct RigBone {
    Ref<Transform> transform;
    Ref<physics::Rigidbody> body;   // absent for a bone without physics
    Vec3 restPosition{0};           // local
    Quat restRotation{1, 0, 0, 0};  // local
};

struct Rig {
    std::array<RigBone, kBoneCount> bones;

    RigBone& operator[](Bone bone) { return bones[static_cast<int>(bone)]; }
    const RigBone& operator[](Bone bone) const { return bones[static_cast<int>(bone)]; }
    int boundBoneCount() const;  // bones whose transform is present
    bool empty() const { return boundBoneCount() == 0; }

    // Finds the bones among root's descendants by their object names (inactive ones included) and
    // takes their current local poses as the rest pose. Missing bones stay unbound.
    static Rig bind(GameObject& root);
};

}  // namespace engine::anim
