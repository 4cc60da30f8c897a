/*
 * Builds a capsule ragdoll under a character and checks who controls its bones. An enabled
 * Animator poses them and keeps their bodies kinematic; disabling it by default hands the bodies
 * to physics, and enabling it takes the bones back within the same call. The Animator is added
 * after the rig is built, because it binds the bones by name when it wakes. The last test does
 * without bodies and compares two animators, one of which skips posing while it is not drawn.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/anim/animator.h"
#include "engine/anim/capsule_rig.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "tests/support/scene_objects.h"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Transform;
using engine::Vec3;
using engine::World;
using engine::anim::Animator;
using engine::anim::Bone;
using engine::anim::buildCapsuleRig;
using engine::anim::kBoneCount;
using engine::anim::Rig;
namespace physics = engine::physics;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFloorLayer = 6;
constexpr int kRagdollLayer = 10;

// A character standing on a floor, with its rig and an animator.
class CapsuleRigTest : public ::testing::Test {
protected:
    // The members are already initialised when this body runs, so the root exists before the rig
    // is built under it. The floor box is 1 high and centred at -0.5, which puts its top at y 0,
    // the ground level that the height checks rely on.
    CapsuleRigTest() {
        world.addSystem<physics::PhysicsWorld>();
        pacerun_test::addBox(world, "Floor", {0, -0.5f, 0}, {20, 1, 20}, kFloorLayer);
        rig = buildCapsuleRig(root, {.layer = kRagdollLayer});
    }

    // The world must stay declared before the root, which is created from it, and before the rig,
    // which refers to objects living in it.
    World world;
    GameObject& root = world.createObject("Character");
    Rig rig;

    // The copy keeps the order of rig.bones, so an entry can be looked up with a Bone value cast
    // to int.
    std::vector<Quat> localRotations() const {
        std::vector<Quat> out;
        for (const auto& bone : rig.bones) out.push_back(bone.transform->localRotation());
        return out;
    }
};

TEST_F(CapsuleRigTest, ElevenBonesWithBodiesCollidersAndJointsInHumanProportions) {
    ASSERT_EQ(rig.boundBoneCount(), kBoneCount);
    // A set of addresses shows up two bones bound to the same transform, which the checks made
    // bone by bone would let through.
    std::set<const Transform*> distinct;
    int joints = 0;
    for (int i = 0; i < kBoneCount; ++i) {
        const auto& bone = rig.bones[i];
        SCOPED_TRACE(std::string(engine::anim::boneName(static_cast<Bone>(i))));
        ASSERT_TRUE(bone.transform);
        distinct.insert(bone.transform.get());
        GameObject& object = bone.transform->gameObject();
        EXPECT_TRUE(bone.transform->isChildOf(root.transform()));
        EXPECT_EQ(object.layer(), kRagdollLayer);
        ASSERT_TRUE(bone.body);
        EXPECT_EQ(bone.body.get(), object.getComponent<physics::Rigidbody>());
        EXPECT_TRUE(bone.body->isKinematic());
        EXPECT_GT(bone.body->mass, 0.0f);
        auto* capsule = object.getComponent<physics::CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        EXPECT_EQ(capsule->attachedRigidbody(), bone.body.get());
        EXPECT_NE(object.getComponent<engine::render::MeshRenderer>(), nullptr);
        if (auto* joint = object.getComponent<physics::CharacterJoint>()) {
            ++joints;
            // Joined to the body of the parent bone.
            const auto* parentBody =
                bone.transform->parent()->gameObject().getComponent<physics::Rigidbody>();
            ASSERT_NE(parentBody, nullptr);
            EXPECT_EQ(joint->connectedBody.get(), parentBody);
        }
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kBoneCount));
    EXPECT_EQ(joints, kBoneCount - 1);  // all but the pelvis
    EXPECT_EQ(rig[Bone::Pelvis].transform->gameObject().getComponent<physics::CharacterJoint>(),
              nullptr);

    EXPECT_NEAR(rig[Bone::Pelvis].transform->position().y, 0.95f, 0.02f);
    // Head top near 1.8 m, feet just above the ground.
    const auto shapes = engine::anim::capsuleRigShapes(1.8f);
    const auto& head = shapes[static_cast<int>(Bone::Head)];
    // Transform height plus capsule offset plus half the capsule height gives the top of the head.
    // Adding offsets along y like this works only while the rig stands upright in its rest pose,
    // so no Animator is added here.
    const float headTop = rig[Bone::Head].transform->position().y + head.center.y + head.height / 2;
    EXPECT_NEAR(headTop, 1.8f, 0.03f);
    const auto& shin = shapes[static_cast<int>(Bone::LowerLegL)];
    const float sole =
        rig[Bone::LowerLegL].transform->position().y + shin.center.y - shin.height / 2;
    EXPECT_GE(sole, 0.0f);
    EXPECT_LT(sole, 0.05f);
    // The character's left is -x.
    EXPECT_LT(rig[Bone::UpperArmL].transform->position().x, 0.0f);
    EXPECT_GT(rig[Bone::UpperLegR].transform->position().x, 0.0f);

    // Binding the built hierarchy by name finds the same bones.
    const Rig bound = Rig::bind(root);
    // Compares addresses, not poses: the bound rig has to refer to the very transforms that the
    // builder returned, in the same order.
    for (int i = 0; i < kBoneCount; ++i)
        EXPECT_EQ(bound.bones[i].transform.get(), rig.bones[i].transform.get());
}

TEST_F(CapsuleRigTest, AnimatorPosesBonesWhileEnabledAndStopsWhenDisabled) {
    // With releaseBodiesWhenDisabled off, disabling the animator leaves the bodies kinematic. That
    // matters below, since physics would otherwise move the bones and hide whether the animator
    // still writes them.
    Animator& animator = root.addConfiguredComponent<Animator>(
        [](Animator& a) { a.releaseBodiesWhenDisabled = false; });
    ASSERT_EQ(animator.rig.boundBoneCount(), kBoneCount);  // bound by name at wake
    animator.setFloat("Speed", 2.0f);
    world.run(0.3f, kFrame);
    const auto before = localRotations();
    // Two moments of the walk are compared, 0.2 s apart, so a pose that was set once and then held
    // would not pass.
    world.run(0.2f, kFrame);
    const auto walking = localRotations();
    EXPECT_GT(engine::math::angle(before[static_cast<int>(Bone::UpperLegL)],
                                  walking[static_cast<int>(Bone::UpperLegL)]),
              1.0f);
    for (const auto& bone : rig.bones) EXPECT_TRUE(bone.body->isKinematic());

    animator.setEnabled(false);
    Transform& knee = *rig[Bone::LowerLegR].transform;
    knee.setLocalRotation(engine::math::fromEuler(10, 20, 30));
    // The rotation is read back after writing, so the later exact comparison uses the value as the
    // transform stores it.
    const Quat written = knee.localRotation();
    const auto frozen = localRotations();
    world.run(0.5f, kFrame);
    EXPECT_EQ(localRotations(), frozen) << "a disabled animator writes no bones";
    EXPECT_EQ(knee.localRotation(), written);
    for (const auto& bone : rig.bones) EXPECT_TRUE(bone.body->isKinematic());
    // Kinematic control stays as others last set it.
    rig[Bone::Head].body->setKinematic(false);
    // The head was made dynamic by hand, and running on shows that the disabled animator does not
    // turn it back.
    world.run(0.1f, kFrame);
    EXPECT_FALSE(rig[Bone::Head].body->isKinematic());
}

TEST_F(CapsuleRigTest, DisablingDropsTheRigAndEnablingTakesTheBonesBack) {
    Animator& animator = root.addComponent<Animator>();
    world.run(0.2f, kFrame);
    animator.setEnabled(false);
    // No frame runs between the disabling and this check, so the bodies have to be released inside
    // setEnabled itself.
    for (const auto& bone : rig.bones) EXPECT_FALSE(bone.body->isKinematic());
    // Once released the animator leaves the bodies alone.
    rig[Bone::Spine].body->setKinematic(true);
    // The spine is now kinematic and the head is not. Both have to keep their setting for a whole
    // second, so an animator that kept forcing either state would fail.
    world.run(1.0f, kFrame);
    EXPECT_TRUE(rig[Bone::Spine].body->isKinematic());
    EXPECT_FALSE(rig[Bone::Head].body->isKinematic());

    animator.setEnabled(true);
    for (const auto& bone : rig.bones) {
        // Again no frame has run, although the released bodies had a second to fall. Enabling
        // alone must restore both the kinematic state and the pose.
        EXPECT_TRUE(bone.body->isKinematic());
        // Taken back at once, at the rest position under the root (the pelvis bobs a little).
        EXPECT_LT(glm::length(bone.transform->localPosition() - bone.restPosition), 0.06f);
    }
}

TEST_F(CapsuleRigTest, ReleasedRigCollapsesOntoTheFloorAndStaysTogether) {
    Animator& animator = root.addComponent<Animator>();
    animator.setFloat("Speed", 4.0f);  // mid-stride, so it does not balance
    world.run(0.4f, kFrame);
    const float standingHead = rig[Bone::Head].transform->position().y;
    animator.setEnabled(false);
    world.run(3.0f, kFrame);
    EXPECT_LT(rig[Bone::Head].transform->position().y, 0.6f);
    for (const auto& bone : rig.bones) {
        const Vec3 p = bone.transform->position();
        EXPECT_GT(p.y, -0.1f) << bone.transform->gameObject().name() << " went through the floor";
        // Height is left out, so this measures only how far a bone has strayed sideways from the
        // origin. Bones flung off by failing joints would pass the 2 m limit.
        EXPECT_LT(glm::length(Vec3{p.x, 0, p.z}), 2.0f) << bone.transform->gameObject().name();
    }
    // Up again at once when the animator takes the bones back.
    animator.setEnabled(true);
    EXPECT_NEAR(rig[Bone::Head].transform->position().y, standingHead, 0.1f);
}

}  // namespace

// Two walkers stepped alike, one posed only while drawn: the culled one's state and events go on
// unseen, and its bones come out bit for bit as the always-posed one's whenever they are posed.
TEST(AnimatorCulling, AnUnseenRigKeepsTimeAndPosesExactlyWhenDrawnOrAsked) {
    World world;
    auto& drawing = world.addSystem<engine::render::RenderSystem>();
    struct Footsteps : engine::Component, engine::anim::AnimationEventReceiver {
        int count = 0;
        void onAnimationEvent(const engine::anim::AnimationEvent& e) override {
            count += e.functionName == "OnFootstep";
        }
    };
    // Both walkers get the same speed and are stepped by the same world, so only the culling mode
    // differs. Leaving out the bodies means that physics cannot move the bones and blur the
    // comparison.
    auto walker = [&](const char* name, engine::anim::CullingMode mode) {
        GameObject& root = world.createObject(name);
        buildCapsuleRig(root, {.addBodies = false});
        root.addComponent<Footsteps>();
        auto& animator = root.addConfiguredComponent<Animator>(
            [mode](Animator& a) { a.cullingMode = mode; });
        animator.setFloat("Speed", 3.0f);
        return &animator;
    };
    Animator* seen = walker("Seen", engine::anim::CullingMode::AlwaysAnimate);
    Animator* unseen = walker("Unseen", engine::anim::CullingMode::CullUpdateTransforms);
    // The comparison is exact on purpose. A pose caught up from slightly different timing would be
    // close but not equal, and has to fail.
    auto bonesMatch = [&] {
        for (int i = 0; i < kBoneCount; ++i) {
            const Transform& a = *seen->rig.bones[i].transform;
            const Transform& b = *unseen->rig.bones[i].transform;
            if (a.localPosition() != b.localPosition() || a.localRotation() != b.localRotation())
                return false;
        }
        return true;
    };
    // Taken before the first frame, as the reference for a bone that nobody has posed yet.
    const Quat kneeAtRest = unseen->rig[Bone::LowerLegL].transform->localRotation();

    world.run(0.5f, kFrame);  // nothing is drawn: the null renderer gathers nothing
    EXPECT_FALSE(seen->poseCulled());
    EXPECT_TRUE(unseen->poseCulled());
    EXPECT_EQ(unseen->rig[Bone::LowerLegL].transform->localRotation(), kneeAtRest);
    // Also proves that bonesMatch can tell the two rigs apart, which gives the matches below their
    // meaning.
    EXPECT_FALSE(bonesMatch());
    EXPECT_GT(seen->gameObject().getComponent<Footsteps>()->count, 0);
    EXPECT_EQ(unseen->gameObject().getComponent<Footsteps>()->count,
              seen->gameObject().getComponent<Footsteps>()->count);

    // Poses the culled rig on request without advancing time, so it has to land on the pose the
    // other walker already holds.
    engine::anim::poseCulledRigs(world);
    EXPECT_FALSE(unseen->poseCulled());
    EXPECT_TRUE(bonesMatch());

    // Drawn in a frame: posed in the next one, and every frame while it stays in the picture.
    world.run(0.2f, kFrame);
    // The null renderer gathers nothing by itself, so collecting by hand stands for drawing a
    // frame. It comes before the step because drawing affects the posing of the following frame.
    drawing.collect(world);
    for (int frame = 0; frame < 10; ++frame) {
        world.step(kFrame);
        EXPECT_FALSE(unseen->poseCulled());
        EXPECT_TRUE(bonesMatch());
        // Collected again after each step, so the next step finds the rig drawn in the frame
        // before it.
        drawing.collect(world);
    }
    // About six frames pass without a collect, which is enough for the rig to count as unseen
    // again.
    world.run(0.1f, kFrame);  // out of the picture again
    EXPECT_TRUE(unseen->poseCulled());
}
