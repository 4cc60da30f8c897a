#pragma once
// Builds the character's capsule rig under a root object: the eleven bones of rig.h in human
// proportions, each with a kinematic Rigidbody, a CapsuleCollider on the settings' layer and a
// CharacterJoint to its parent bone (the pelvis has none) unless addBodies is off, and a capsule
// mesh to show it. Heights
// are for a character whose root sits at its feet, facing +z.

#include "engine/anim/rig.h"
#include "engine/physics/layers.h"

namespace engine::anim {

// The collider shape of one bone, in the bone's local space.
struct BoneShape {
    Bone bone;
    float radius;
    float height;   // capsule height, caps included
    int direction;  // 0 x, 1 y, 2 z
    Vec3 center;
    float mass;
};

struct CapsuleRigSettings {
    float height = 1.8f;   // standing height; every length scales with it
    float totalMass = 60;  // split over the bones by body proportion
    // A fall that reads as a stumble: a little air drag, and joints that do not keep spinning.
    float drag = 0.05f;
    float angularDrag = 2.0f;
    int layer = physics::Layers::Default;  // the game gives its ragdoll layer
    // Off: bones without rigid bodies, colliders or joints, for a body that is only seen and
    // animated (it can never fall as a ragdoll).
    bool addBodies = true;
    bool addMeshes = true;  // a MeshRenderer with a capsule mesh per bone
    Color color{0.95f, 0.55f, 0.2f, 1};
};

// The shape of each bone for the given standing height, in Bone order.
std::array<BoneShape, kBoneCount> capsuleRigShapes(float height);

// Builds the bones as children of root and returns them bound as a Rig (rest pose = built pose).
Rig buildCapsuleRig(GameObject& root, const CapsuleRigSettings& settings = {});

}  // namespace engine::anim
