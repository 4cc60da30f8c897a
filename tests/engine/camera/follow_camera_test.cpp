/*
 * Runs a follow camera and the camera brain in a small world and checks where the main camera ends
 * up after stepping. The follow camera works out a desired position from its target, and the brain
 * writes the main camera's transform from whichever camera is live, so the tests arrange the
 * scene, step the world and compare the two. They cover damping, pulling in before walls, blending
 * after the brain is switched back on, and choice by priority.
 */
#include <gtest/gtest.h>

#include "engine/camera/camera_brain.h"
#include "engine/camera/follow_camera.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "tests/support/scene_objects.h"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;
using engine::World;
using engine::camera::CameraBrain;
using engine::camera::FollowCamera;
namespace math = engine::math;
namespace physics = engine::physics;

constexpr float kFrame = 1.0f / 60.0f;

// A camera target at head height turned by a yaw, a follow camera on it, and the main camera.
class FollowCameraTest : public ::testing::Test {
protected:
    FollowCameraTest() {
        world.addSystem<physics::PhysicsWorld>();
        target.transform().setPosition({0, 1.4f, 0});
        target.transform().setRotation(math::fromEuler(10, 30, 0));
        // The target is set in the configuring callback so that the camera already has it when the
        // component wakes.
        follow = &rig.addConfiguredComponent<FollowCamera>(
            [&](FollowCamera& f) { f.follow = &target.transform(); });
        mainCamera.setTag("MainCamera");
        brain = &mainCamera.addComponent<CameraBrain>();
    }

    Vec3 cameraPosition() const { return mainCamera.transform().position(); }
    // Distance from the shoulder point the camera hangs behind.
    float armLength() const {
        // Only the yaw turns the shoulder offset; the target's 10 degree pitch is left out of it.
        const Quat heading = math::fromEuler(0, math::eulerYaw(target.transform().rotation()), 0);
        return glm::length(cameraPosition() -
                           (target.transform().position() + heading * follow->shoulderOffset));
    }
    // The box takes the target's rotation, so a size that is thin in z stands across the target's
    // line of sight.
    GameObject& addWall(Vec3 position, Vec3 size) {
        return pacerun_test::addBox(world, "Wall", position, size, 0,
                                    target.transform().rotation());
    }

    World world;
    GameObject& target = world.createObject("PlayerCameraRoot");
    GameObject& rig = world.createObject("PlayerFollowCamera");
    GameObject& mainCamera = world.createObject("Main Camera");
    FollowCamera* follow = nullptr;
    CameraBrain* brain = nullptr;
};

TEST_F(FollowCameraTest, HangsBehindTheTargetAndCatchesUpWithIt) {
    world.step(kFrame);
    EXPECT_LT(glm::length(cameraPosition() - follow->desiredPosition()), 1e-4f)
        << "first pose cuts";
    EXPECT_NEAR(armLength(), follow->cameraDistance, 1e-3f);
    EXPECT_LT(math::angle(mainCamera.transform().rotation(), target.transform().rotation()), 0.01f);
    // Behind: the target lies ahead of the camera.
    const Vec3 toTarget = target.transform().position() - cameraPosition();
    EXPECT_GT(glm::dot(toTarget, mainCamera.transform().forward()), 3.5f);

    // Moving target: the camera lags (damping) but keeps following and settles on the arm.
    bool lagged = false;
    // The target moves about 0.071 m per frame, roughly 4.2 m/s. The camera must trail by over 1
    // cm at some point, yet stay within 1 m throughout.
    for (int i = 0; i < 60; ++i) {
        target.transform().setPosition(target.transform().position() + Vec3{0.05f, 0, 0.05f});
        world.step(kFrame);
        lagged |= glm::length(cameraPosition() - follow->desiredPosition()) > 0.01f;
        EXPECT_LT(glm::length(cameraPosition() - follow->desiredPosition()), 1.0f);
    }
    EXPECT_TRUE(lagged);
    world.run(3.0f, kFrame);
    EXPECT_LT(glm::length(cameraPosition() - follow->desiredPosition()), 0.01f);
    EXPECT_NEAR(armLength(), follow->cameraDistance, 0.01f);
}

TEST_F(FollowCameraTest, PullsInBeforeAWallBetweenTargetAndCamera) {
    world.run(0.5f, kFrame);
    // A wall 2 m behind the target, across the arm.
    const Quat rotation = target.transform().rotation();
    const Vec3 back = -math::forward(rotation);
    // A centre 2.2 m back minus half the 0.4 m thickness puts the near face at 2 m.
    const Vec3 wallCenter = target.transform().position() + back * 2.2f;
    GameObject& wall = addWall(wallCenter, {6, 6, 0.4f});
    world.step(kFrame);
    const float arm = armLength();
    EXPECT_LT(arm, 2.0f) << "pulled in at once";
    EXPECT_GT(arm, 1.0f);
    // The camera sphere stays on the target's side of the wall's face.
    const float inFrontOfFace = glm::dot(wallCenter - cameraPosition(), back) - 0.2f;
    EXPECT_GE(inFrontOfFace, follow->cameraRadius - 0.02f);

    // A wall on a layer outside the filter does not count.
    wall.setLayer(8);  // a layer the default filter leaves out
    // Pulling in takes a single step, but easing out is gradual, so two seconds pass before the
    // full arm is expected.
    world.run(2.0f, kFrame);
    EXPECT_NEAR(armLength(), follow->cameraDistance, 0.05f) << "eased back out";
    wall.setLayer(physics::Layers::Default);
    world.step(kFrame);
    EXPECT_LT(armLength(), 2.0f);
}

TEST_F(FollowCameraTest, SwitchedOffTheBrainLeavesThePoseToOthersAndResumesSmoothly) {
    world.run(0.5f, kFrame);
    brain->setEnabled(false);
    const Vec3 held{5, 5, 5};
    const Quat heldRotation = math::fromEuler(0, 180, 0);
    mainCamera.transform().setPositionAndRotation(held, heldRotation);
    // The target moves meanwhile, so a brain that still wrote the pose would be noticed, and the
    // blend afterwards has a new place to reach.
    target.transform().setPosition({0, 1.4f, 3});
    world.run(0.5f, kFrame);
    EXPECT_EQ(cameraPosition(), held);
    EXPECT_EQ(mainCamera.transform().rotation(), heldRotation);

    brain->setEnabled(true);
    world.step(kFrame);
    EXPECT_TRUE(brain->isBlending());
    EXPECT_LT(glm::length(cameraPosition() - held), 0.5f) << "no jump on the first frame back";
    world.run(brain->blendTime + 0.5f, kFrame);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_LT(glm::length(cameraPosition() - follow->desiredPosition()), 0.01f);
}

TEST_F(FollowCameraTest, HighestPriorityActiveCameraIsLive) {
    GameObject& other = world.createObject("Overview");
    GameObject& overviewTarget = world.createObject("OverviewTarget");
    overviewTarget.transform().setPosition({10, 10, 10});
    FollowCamera& overview = other.addConfiguredComponent<FollowCamera>([&](FollowCamera& f) {
        f.follow = &overviewTarget.transform();
        f.priority = follow->priority + 1;
        // No damping here and a blend time of 0 below let a single step bring the main camera to
        // the desired position.
        f.damping = Vec3{0};
    });
    brain->blendTime = 0;
    world.step(kFrame);
    EXPECT_EQ(brain->liveCamera(), &overview);
    EXPECT_LT(glm::length(cameraPosition() - overview.desiredPosition()), 1e-4f);

    // With the higher priority camera disabled, the next step falls back to the one that is still
    // enabled.
    overview.setEnabled(false);
    world.step(kFrame);
    EXPECT_EQ(brain->liveCamera(), follow);
    EXPECT_LT(glm::length(cameraPosition() - follow->desiredPosition()), 1e-4f);

    // Without any active camera the brain leaves the pose alone.
    follow->setEnabled(false);
    mainCamera.transform().setPosition({1, 2, 3});
    world.step(kFrame);
    EXPECT_EQ(cameraPosition(), Vec3(1, 2, 3));
}

}  // namespace
