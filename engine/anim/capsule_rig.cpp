#include "engine/anim/capsule_rig.h"

#include <array>
#include <map>
#include <memory>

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

constexpr float kReferenceHeight = 1.8f;
const BoneLayout kTrunk[] = {
    {Bone::Pelvis, -1, {0, 0.95f, 0}, 0.12f, 0.30f, 0, {0, 0, 0}, 0.18f, {1, 0, 0}, 0, 0},
    {Bone::Spine, 0, {0, 0.10f, 0}, 0.15f, 0.50f, 1, {0, 0.22f, 0}, 0.30f, {0, 1, 0}, 25, 20},
    {Bone::Head, 1, {0, 0.50f, 0}, 0.11f, 0.25f, 1, {0, 0.12f, 0}, 0.08f, {0, 1, 0}, 40, 45},
};

// Arms and legs: an upper bone hanging from its parent at a joint (shoulder or hip) and a lower
// bone hanging from the upper one's end. Shoulders and hips twist about the limb; knees and
// elbows bend about x (their twist axis) and barely swing.
struct Segment {
    float radius, length, massShare;
};
struct LimbLayout {
    int parent;       // index into the layout
    Vec3 rightJoint;  // where the right limb hangs from its parent; the left one mirrors x
    Segment upper, lower;
    float jointSwingLimit, jointTwistLimit;
};
const LimbLayout kArm{1, {0.23f, 0.42f, 0}, {0.05f, 0.30f, 0.03f}, {0.045f, 0.28f, 0.025f}, 80, 45};
const LimbLayout kLeg{0, {0.10f, -0.05f, 0}, {0.075f, 0.44f, 0.10f}, {0.06f, 0.44f, 0.065f}, 60,
                      20};

// A limb segment hangs along -y from its joint, its capsule centred halfway down.
BoneLayout hanging(Bone bone, int parent, Vec3 joint, Segment segment, Vec3 twistAxis,
                   float swingLimit, float twistLimit) {
    return {.bone = bone,
            .parent = parent,
            .localPosition = joint,
            .radius = segment.radius,
            .height = segment.length,
            .direction = 1,
            .center = {0, -segment.length / 2, 0},
            .massShare = segment.massShare,
            .twistAxis = twistAxis,
            .swingLimit = swingLimit,
            .twistLimit = twistLimit};
}

using Layout = std::array<BoneLayout, kBoneCount>;

// One side of a limb; mirror is -1 on the left, +1 on the right.
void addLimbSide(Layout& layout, const LimbLayout& limb, Bone upper, Bone lower, float mirror) {
    const int upperIndex = static_cast<int>(upper);
    const Vec3 joint{limb.rightJoint.x * mirror, limb.rightJoint.y, limb.rightJoint.z};
    layout[upperIndex] = hanging(upper, limb.parent, joint, limb.upper, {0, -1, 0},
                                 limb.jointSwingLimit, limb.jointTwistLimit);
    layout[static_cast<int>(lower)] =
        hanging(lower, upperIndex, {0, -limb.upper.length, 0}, limb.lower, {1, 0, 0}, 5, 70);
}

// Indexed by Bone, so every parent comes before its children.
const Layout& layout() {
    static const Layout built = [] {
        Layout l{};
        for (const BoneLayout& bone : kTrunk) l[static_cast<int>(bone.bone)] = bone;
        addLimbSide(l, kArm, Bone::UpperArmL, Bone::LowerArmL, -1);
        addLimbSide(l, kArm, Bone::UpperArmR, Bone::LowerArmR, 1);
        addLimbSide(l, kLeg, Bone::UpperLegL, Bone::LowerLegL, -1);
        addLimbSide(l, kLeg, Bone::UpperLegR, Bone::LowerLegR, 1);
        return l;
    }();
    return built;
}

float scaleFor(float height) {
    return height > 0 ? height / kReferenceHeight : 1.0f;
}

// The bone meshes of every rig of one standing height in a world: a crowd of wanderers shares one
// set (a capsule mesh is some 13 KB) instead of building and keeping eleven meshes each. Renderers
// that change their mesh take their own copy first (MeshRenderer::ownMesh).
struct SharedBoneMeshes {
    std::map<float, std::array<std::weak_ptr<render::Mesh>, kBoneCount>> byHeight;
};

render::MeshRef boneMesh(World& world, float height, int bone, const BoneShape& shape) {
    std::weak_ptr<render::Mesh>& kept = world.state<SharedBoneMeshes>().byHeight[height][bone];
    if (render::MeshRef mesh = kept.lock()) return mesh;
    render::MeshRef mesh = render::Mesh::capsule(shape.radius, shape.height, shape.direction);
    for (Vec3& v : mesh->vertices) v += shape.center;  // where the collider is
    mesh->markDirty();
    kept = mesh;
    return mesh;
}

}  // namespace

std::array<BoneShape, kBoneCount> capsuleRigShapes(float height) {
    const float k = scaleFor(height);
    std::array<BoneShape, kBoneCount> shapes{};
    for (int i = 0; i < kBoneCount; ++i) {
        const BoneLayout& l = layout()[i];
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
        const BoneLayout& l = layout()[i];
        const BoneShape& shape = shapes[i];
        GameObject& bone = root.world().createObject(std::string(boneName(l.bone)));
        bone.setLayer(settings.layer);
        Transform& parent = l.parent < 0 ? root.transform() : objects[l.parent]->transform();
        bone.transform().setParent(&parent, false);
        bone.transform().setLocalPosition(l.localPosition * k);
        objects[i] = &bone;

        if (settings.addBodies) {
            bodies[i] =
                &bone.addConfiguredComponent<physics::Rigidbody>([&](physics::Rigidbody& b) {
                    b.mass = settings.totalMass * shape.mass;
                    b.setKinematic(true);  // the animator's until it lets go
                    // Limbs are thin and land fast: swept, so they rest on the ground instead of in
                    // it.
                    b.collisionDetectionMode = physics::CollisionDetectionMode::Continuous;
                    b.drag = settings.drag;
                    b.angularDrag = settings.angularDrag;
                });
            bone.addConfiguredComponent<physics::CapsuleCollider>([&](physics::CapsuleCollider& c) {
                c.radius = shape.radius;
                c.height = shape.height;
                c.direction = shape.direction;
                c.center = shape.center;
            });
            if (l.parent >= 0) {
                bone.addConfiguredComponent<physics::CharacterJoint>(
                    [&](physics::CharacterJoint& j) {
                        j.connectedBody = bodies[l.parent];
                        j.axis = l.twistAxis;
                        // Any axis perpendicular to the twist axis will do for the swing cone.
                        j.swingAxis = l.twistAxis.x != 0 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
                        j.swingLimit = l.swingLimit;
                        j.twistLimit = l.twistLimit;
                    });
            }
        }
        if (settings.addMeshes) {
            bone.addConfiguredComponent<render::MeshRenderer>([&](render::MeshRenderer& r) {
                r.mesh = boneMesh(root.world(), settings.height, i, shape);
                r.material = material;
            });
        }
    }
    return Rig::bind(root);
}

}  // namespace engine::anim
