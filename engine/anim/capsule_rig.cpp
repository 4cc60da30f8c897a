#include "engine/anim/capsule_rig.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"

namespace engine::anim {

namespace {

// Proportions for a 1.8 m character (metres, scaled by height / 1.8).
struct BoneLayout {
    Bone bone;
    int parent;  // index into the layout, -1: the rig's root object
    Vec3 localPosition;
    float radius, height;
    int direction;
    Vec3 center;
    float massShare;
    Vec3 twistAxis;
    float swingLimit, twistLimit;
};

// Limbs hang along -y from their joint. Hips and shoulders twist about the limb; knees and
// elbows bend about x (their twist axis) and barely swing.
constexpr float kReferenceHeight = 1.8f;
const BoneLayout kLayout[kBoneCount] = {
    {Bone::Pelvis, -1, {0, 0.95f, 0}, 0.12f, 0.30f, 0, {0, 0, 0}, 0.18f, {1, 0, 0}, 0, 0},
    {Bone::Spine, 0, {0, 0.10f, 0}, 0.15f, 0.50f, 1, {0, 0.22f, 0}, 0.30f, {0, 1, 0}, 25, 20},
    {Bone::Head, 1, {0, 0.50f, 0}, 0.11f, 0.25f, 1, {0, 0.12f, 0}, 0.08f, {0, 1, 0}, 40, 45},
    {Bone::UpperArmL,
     1,
     {-0.23f, 0.42f, 0},
     0.05f,
     0.30f,
     1,
     {0, -0.15f, 0},
     0.03f,
     {0, -1, 0},
     80,
     45},
    {Bone::LowerArmL,
     3,
     {0, -0.30f, 0},
     0.045f,
     0.28f,
     1,
     {0, -0.14f, 0},
     0.025f,
     {1, 0, 0},
     5,
     70},
    {Bone::UpperArmR,
     1,
     {0.23f, 0.42f, 0},
     0.05f,
     0.30f,
     1,
     {0, -0.15f, 0},
     0.03f,
     {0, -1, 0},
     80,
     45},
    {Bone::LowerArmR,
     5,
     {0, -0.30f, 0},
     0.045f,
     0.28f,
     1,
     {0, -0.14f, 0},
     0.025f,
     {1, 0, 0},
     5,
     70},
    {Bone::UpperLegL,
     0,
     {-0.10f, -0.05f, 0},
     0.075f,
     0.44f,
     1,
     {0, -0.22f, 0},
     0.10f,
     {0, -1, 0},
     60,
     20},
    {Bone::LowerLegL, 7, {0, -0.44f, 0}, 0.06f, 0.44f, 1, {0, -0.22f, 0}, 0.065f, {1, 0, 0}, 5, 70},
    {Bone::UpperLegR,
     0,
     {0.10f, -0.05f, 0},
     0.075f,
     0.44f,
     1,
     {0, -0.22f, 0},
     0.10f,
     {0, -1, 0},
     60,
     20},
    {Bone::LowerLegR, 9, {0, -0.44f, 0}, 0.06f, 0.44f, 1, {0, -0.22f, 0}, 0.065f, {1, 0, 0}, 5, 70},
};

float scaleFor(float height) {
    return height > 0 ? height / kReferenceHeight : 1.0f;
}

}  // namespace

std::array<BoneShape, kBoneCount> capsuleRigShapes(float height) {
    const float k = scaleFor(height);
    std::array<BoneShape, kBoneCount> shapes{};
    for (int i = 0; i < kBoneCount; ++i) {
        const BoneLayout& l = kLayout[i];
        shapes[i] = {l.bone, l.radius * k, l.height * k, l.direction, l.center * k, l.massShare};
    }
    return shapes;
}

Rig buildCapsuleRig(GameObject& root, const CapsuleRigSettings& settings) {
    const float k = scaleFor(settings.height);
    const auto shapes = capsuleRigShapes(settings.height);
    const auto material =
        settings.addMeshes ? render::Material::make(settings.color) : render::MaterialRef{};
    std::array<GameObject*, kBoneCount> objects{};
    std::array<physics::Rigidbody*, kBoneCount> bodies{};

    for (int i = 0; i < kBoneCount; ++i) {
        const BoneLayout& l = kLayout[i];
        const BoneShape& shape = shapes[i];
        GameObject& bone = root.world().createObject(std::string(boneName(l.bone)));
        bone.setLayer(settings.layer);
        Transform& parent = l.parent < 0 ? root.transform() : objects[l.parent]->transform();
        bone.transform().setParent(&parent, false);
        bone.transform().setLocalPosition(l.localPosition * k);
        objects[i] = &bone;

        bodies[i] = &bone.addConfiguredComponent<physics::Rigidbody>([&](physics::Rigidbody& b) {
            b.mass = settings.totalMass * shape.mass;
            b.setKinematic(true);  // the animator's until it lets go
        });
        bone.addConfiguredComponent<physics::CapsuleCollider>([&](physics::CapsuleCollider& c) {
            c.radius = shape.radius;
            c.height = shape.height;
            c.direction = shape.direction;
            c.center = shape.center;
        });
        if (l.parent >= 0) {
            bone.addConfiguredComponent<physics::CharacterJoint>([&](physics::CharacterJoint& j) {
                j.connectedBody = bodies[l.parent];
                j.axis = l.twistAxis;
                // Any axis perpendicular to the twist axis will do for the swing cone.
                j.swingAxis = l.twistAxis.x != 0 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
                j.swingLimit = l.swingLimit;
                j.twistLimit = l.twistLimit;
            });
        }
        if (settings.addMeshes) {
            bone.addConfiguredComponent<render::MeshRenderer>([&](render::MeshRenderer& r) {
                r.mesh = render::Mesh::capsule(shape.radius, shape.height, shape.direction);
                for (Vec3& v : r.mesh->vertices) v += shape.center;  // where the collider is
                r.mesh->markDirty();
                r.material = material;
            });
        }
    }
    return Rig::bind(root);
}

}  // namespace engine::anim
