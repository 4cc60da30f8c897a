/*
 * Ties the fixed set of bones to scene objects by name. Binding searches the hierarchy under the
 * root once per bone and captures the local pose found at that moment, so it has to run before
 * anything poses the bones.
 */
#include "engine/anim/rig.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"

namespace engine::anim {

namespace {

constexpr std::array<std::string_view, kBoneCount> kBoneNames = {
    "Pelvis",    "Spine",     "Head",      "UpperArmL", "LowerArmL", "UpperArmR",
    "LowerArmR", "UpperLegL", "LowerLegL", "UpperLegR", "LowerLegR",
};

// Depth first, testing a child before its own descendants; with duplicate names the first match
// wins. The starting transform itself is not tested.
Transform* findDescendant(Transform& parent, std::string_view name) {
    for (Transform* child : parent.children()) {
        if (child->gameObject().name() == name) return child;
        if (Transform* found = findDescendant(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

std::string_view boneName(Bone bone) {
    return kBoneNames[static_cast<int>(bone)];
}

int Rig::boundBoneCount() const {
    int count = 0;
    for (const RigBone& b : bones)
        if (b.transform) ++count;
    return count;
}

Rig Rig::bind(GameObject& root) {
    Rig rig;
    for (int i = 0; i < kBoneCount; ++i) {
        Transform* t = findDescendant(root.transform(), kBoneNames[i]);
        // The entry keeps its null transform, which is how boundBoneCount tells it apart.
        if (!t) continue;
        RigBone& bone = rig.bones[i];
        bone.transform = t;
        bone.body = t->gameObject().getComponent<physics::Rigidbody>();
        bone.restPosition = t->localPosition();
        bone.restRotation = t->localRotation();
    }
    return rig;
}

}  // namespace engine::anim
