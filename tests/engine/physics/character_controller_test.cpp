#include <cmath>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using CharacterControllerTest = PhysicsTest;

// Feet height of a controller resting on flat ground at y = 0.
float restHeight(Scene& s) {
    // The probe stands 40 m away on x and z, clear of the obstacles around x = 0, so it measures
    // only the resting height over bare ground.
    CharacterController& probe = s.controller(Vec3{-40, 0, -40}, Vec3{0, -2, 0});
    s.frames(10);
    // The height is copied out before the destroy, because the probe must not be used once its
    // object is gone.
    const float y = probe.transform().position().y;
    s.world.destroy(probe.gameObject());
    return y;
}

// A ramp rising along +z from z = 1 at `degrees`, its top face meeting the ground there.
void ramp(Scene& s, float degrees) {
    const float length = 20, thickness = 0.2f;
    GameObject& o = s.object("Ramp", Vec3{0}, TestLayers::Ground);
    // The negative angle tips +z upwards: at 20 degrees, forward becomes about (0, 0.34, 0.94).
    const Quat q = math::fromEuler(-degrees, 0, 0);
    o.transform().setRotation(q);
    const Vec3 topFrontEdge{0, 0, 1};
    // The rotated offset leads from the box centre to the front edge of its top face, so
    // subtracting it pins that edge at y = 0, z = 1 whatever the angle. At 0 degrees the centre
    // would be (0, -0.1, 11).
    o.transform().setPosition(topFrontEdge - q * Vec3{0, thickness / 2, -length / 2});
    o.addConfiguredComponent<BoxCollider>([&](BoxCollider& b) {
        b.size = Vec3{6, thickness, length};
    });
}

TEST_F(CharacterControllerTest, RestsOnFlatGroundGroundedAndKeepsItsSkin) {
    ground();
    CharacterController& cc = controller(Vec3{0, 0, 0}, Vec3{0, -2, 0});
    frames(20);
    const Vec3 feet = cc.transform().position();
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_TRUE(cc.collisionFlags() & Below);
    // The capsule bottom (0.03 above the feet) floats about skinWidth above the ground.
    EXPECT_NEAR(feet.y + 0.03f, cc.skinWidth, 0.01f);
    // The motion still asks for -2 m/s, but the ground stops it, and velocity reports what was
    // really travelled.
    EXPECT_NEAR(cc.velocity().y, 0, 1e-3f);
}

TEST_F(CharacterControllerTest, IsNotGroundedWhileFallingAndGroundedAfterLanding) {
    ground();
    CharacterController& cc = controller(Vec3{0, 3, 0}, Vec3{1, -4, 0});
    // 0.1 s at 4 m/s takes the feet from 3 to 2.6, still well clear of the ground.
    frames(5);
    EXPECT_FALSE(cc.isGrounded());
    EXPECT_EQ(cc.collisionFlags(), None);
    EXPECT_NEAR(cc.velocity().y, -4, 1e-3f);
    EXPECT_NEAR(cc.velocity().x, 1, 1e-3f);
    // 1.2 s could cover 4.8 m, more than the 2.6 m left to fall.
    frames(60);
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_LT(cc.transform().position().y, 0.1f);
}

TEST_F(CharacterControllerTest, SlidesAlongAWallHitAtAnAngle) {
    ground();
    box("Wall", Vec3{0, 1, 3}, Vec3{40, 2, 1});  // face at z = 2.5
    const float speed = 4;
    const Vec3 along{std::sin(glm::radians(45.0f)), 0, std::cos(glm::radians(45.0f))};
    CharacterController& cc = controller(Vec3{0, 0, 0}, along * speed + Vec3{0, -2, 0});
    frames(100);  // 2 s: the wall is met after about 0.75 s
    const Vec3 feet = cc.transform().position();
    // Stopped by the wall at radius plus skin, but kept the full speed along it.
    EXPECT_NEAR(feet.z, 2.5f - cc.radius - cc.skinWidth, 0.02f);
    // The speed along the wall is about 2.83 m/s, or 5.66 m in 2 s; the bound of 5.09 m leaves a
    // tenth for losses when the wall is met.
    EXPECT_GT(feet.x, 0.9f * along.x * speed * 2.0f);
    EXPECT_NEAR(cc.velocity().x, along.x * speed, 0.05f);
    EXPECT_NEAR(cc.velocity().z, 0, 0.05f);
    EXPECT_TRUE(cc.collisionFlags() & Sides);
    EXPECT_TRUE(cc.isGrounded());
}

// The heights 0.27 and 0.34 bracket the step offset of 0.3 closely, so a change in how the limit
// is applied shows up here first.
TEST_F(CharacterControllerTest, ClimbsStepsLowerThanStepOffsetOnly) {
    struct Case {
        float height;
        bool climbs;
    };
    for (const Case c : {Case{0.1f, true}, Case{0.2f, true}, Case{0.27f, true}, Case{0.34f, false},
                         Case{0.5f, false}}) {
        SCOPED_TRACE(c.height);
        Scene s;
        s.ground();
        s.box("Step", Vec3{0, c.height / 2, 3}, Vec3{6, c.height, 4});  // front face at z = 1
        const float rest = restHeight(s);
        CharacterController& cc = s.controller(Vec3{0, 0, 0}, Vec3{0, -2, 2});
        // 1.5 s at 2 m/s is 3 m: past the z = 2 checked below, yet short of the step's back edge
        // at z = 5.
        s.frames(75);
        const Vec3 feet = cc.transform().position();
        // The table of heights only makes sense for this default, so another value ends the test
        // instead of giving misleading failures.
        ASSERT_EQ(cc.stepOffset, 0.3f);
        if (c.climbs) {
            // Subtracting the resting height cancels the gap the skin keeps, which is the same on
            // the ground and on the step.
            EXPECT_NEAR(feet.y - rest, c.height, 0.02f);
            EXPECT_GT(feet.z, 2.0f);
        } else {
            EXPECT_NEAR(feet.y, rest, 0.02f);
            EXPECT_LT(feet.z, 1.0f - cc.radius);
        }
    }
}

TEST_F(CharacterControllerTest, OneLongMoveMeetsWhatLiesAtItsFarEnd) {
    // Everything the move is stopped or carried by lies metres from where it starts.
    struct Case {
        const char* name;
        Vec3 obstaclePosition, obstacleSize;
        Vec3 startFeet, motion;
        Vec3 expectedFeet;  // y relative to the resting height on the ground
    };
    const float stop = 2.5f - 0.28f - 0.08f;  // wall face minus radius and skin width
    const std::vector<Case> cases{
        {"wall", Vec3{0, 1, 3}, Vec3{6, 2, 1}, Vec3{0, 0, 0}, Vec3{0, 0, 4}, Vec3{0, 0, stop}},
        {"step", Vec3{0, 0.1f, 4}, Vec3{6, 0.2f, 4}, Vec3{0, 0, 0}, Vec3{0, 0, 3},
         Vec3{0, 0.2f, 3}},
        {"landing", Vec3{0, 0.1f, 40}, Vec3{1, 0.2f, 1}, Vec3{0, 3, 0}, Vec3{0, -4, 0},
         Vec3{0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.ground();
        s.box("Obstacle", c.obstaclePosition, c.obstacleSize);
        const float rest = restHeight(s);
        CharacterController& cc = s.controller(Vec3{0, 0, 0}, Vec3{0, -2, 0});
        s.frames(10);
        ASSERT_EQ(cc.skinWidth, 0.08f);
        if (c.startFeet.y > 0) {
            cc.transform().setPosition(c.startFeet);
            s.physics.syncTransforms();
        }
        cc.move(c.motion);
        const Vec3 feet = cc.transform().position();
        EXPECT_NEAR(feet.x, c.expectedFeet.x, 0.02f);
        EXPECT_NEAR(feet.y - rest, c.expectedFeet.y, 0.02f);
        EXPECT_NEAR(feet.z, c.expectedFeet.z, 0.02f);
    }
}

TEST_F(CharacterControllerTest, WalksUpGentleSlopesButNotSteepOnes) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (const Case c : {Case{20, true}, Case{40, true}, Case{50, false}, Case{70, false}}) {
        SCOPED_TRACE(c.degrees);
        Scene s;
        s.ground();
        ramp(s, c.degrees);
        const float rest = restHeight(s);
        CharacterController& cc = s.controller(Vec3{0, 0, 0}, Vec3{0, -2, 3});
        ASSERT_EQ(cc.slopeLimit, 45.0f);
        // The peak is tracked frame by frame, because a controller that climbs a steep ramp and
        // slides back would look blocked from its final height alone.
        float highest = rest;
        for (int i = 0; i < 150; ++i) {
            s.frames(1);
            highest = std::max(highest, cc.transform().position().y);
        }
        if (c.climbs) {
            // 3 s at 3 m/s: well up the ramp.
            EXPECT_GT(highest, rest + 1.0f);
            EXPECT_TRUE(cc.isGrounded());
        } else {
            // A small rise at the foot of the ramp is tolerated; real climbing is not.
            EXPECT_LT(highest, rest + 0.15f);
            EXPECT_LT(cc.transform().position().z, 1.0f);
        }
    }
}

// Pushes the bodies it walks into, the way a push component on the character would.
struct Pusher : Component, ContactReceiver {
    float strength = 1.1f;
    void OnControllerColliderHit(const ControllerColliderHit& hit) override {
        // Hits without a movable body have nothing to push. The direction test drops mostly
        // downward hits, so the character does not shove what it stands on: a floor hit has y =
        // -1, a walking hit y = 0.
        if (!hit.rigidbody || hit.rigidbody->isKinematic() || hit.moveDirection.y < -0.3f) return;
        // The vertical part is left out, so the push stays level even when the move direction
        // slopes.
        hit.rigidbody->addForce(Vec3{hit.moveDirection.x, 0, hit.moveDirection.z} * strength,
                                ForceMode::Impulse);
    }
};

TEST_F(CharacterControllerTest, HitReportsCarryTheMoveDirectionAndTheTouchedCollider) {
    BoxCollider& floor = ground();
    BoxCollider& crate = box("Crate", Vec3{0, 0.5f, 2}, Vec3{1, 1, 1});  // face at z = 1.5
    Rigidbody& crateBody = body(crate.gameObject(), 20);
    frames(10);  // the crate settles
    const Vec3 crateStart = crate.transform().position();
    // Walking and pressing down are expected to be reported as separate directions, (0, 0, 1) and
    // (0, -1, 0). The normalised sum would be about (0, -0.55, 0.83) and fail both checks.
    const Vec3 velocity{0, -2, 3};
    CharacterController& cc = controller(Vec3{0, 0, 0}, velocity);
    Recorder& rec = recorder(cc.gameObject());
    frames(30);

    // Without these flags the loop would pass when no hit was recorded at all.
    bool sawCrate = false, sawFloor = false;
    for (const ControllerColliderHit& hit : rec.hits) {
        EXPECT_EQ(hit.controller.get(), &cc);
        EXPECT_GE(hit.moveLength, 0);
        if (hit.collider.get() == &crate) {
            sawCrate = true;
            // Met while walking: the walking direction, not the downward pull of the motion.
            EXPECT_NEAR(glm::length(hit.moveDirection - Vec3{0, 0, 1}), 0, 1e-4f);
            EXPECT_EQ(hit.rigidbody.get(), &crateBody);
            // The normal points from the crate back towards the controller, against the walk.
            EXPECT_NEAR(hit.normal.z, -1, 0.05f);
            EXPECT_NEAR(hit.point.z, 1.5f, 0.02f);
        } else if (hit.collider.get() == &floor) {
            sawFloor = true;
            EXPECT_NEAR(glm::length(hit.moveDirection - Vec3{0, -1, 0}), 0, 1e-4f);
            EXPECT_EQ(hit.rigidbody.get(), nullptr);
            EXPECT_NEAR(hit.normal.y, 1, 0.01f);
        }
    }
    EXPECT_TRUE(sawCrate);
    EXPECT_TRUE(sawFloor);
    // The controller itself does not push bodies.
    EXPECT_NEAR(glm::length(crate.transform().position() - crateStart), 0, 0.01f);

    // A receiver that turns hits into impulses does.
    cc.gameObject().addComponent<Pusher>();
    // The controller is still walking into the crate, so the added receiver is the only thing that
    // has changed since the crate was found unmoved.
    frames(30);
    EXPECT_GT(crate.transform().position().z, crateStart.z + 0.05f);
}

// Counts the hit reports and collision stays its object is told, into counts that outlive it.
struct Tally : Component, ContactReceiver {
    int* hits = nullptr;
    int* stays = nullptr;
    void OnControllerColliderHit(const ControllerColliderHit&) override { ++*hits; }
    void OnCollisionStay(const Collision&) override { ++*stays; }
};

TEST_F(CharacterControllerTest, ReceiversAddedOrRemovedLaterAreToldFromTheNextCallbackOn) {
    BoxCollider& floor = ground();
    CharacterController& cc = controller(Vec3{0, 0, 0}, Vec3{0, -2, 0});
    frames(5);  // resting: the ground is hit by every move and touched at every step
    struct Counts {
        int hits = 0, stays = 0;
    } first, second, ground;
    auto tally = [](GameObject& o, Counts& counts) -> Tally& {
        return o.addConfiguredComponent<Tally>([&](Tally& t) {
            t.hits = &counts.hits;
            t.stays = &counts.stays;
        });
    };
    Tally& one = tally(cc.gameObject(), first);
    tally(floor.gameObject(), ground);
    frames(2);
    EXPECT_GT(first.hits, 0);
    EXPECT_GT(first.stays, 0);
    EXPECT_GT(ground.stays, 0);
    // One receiver goes, and once it is gone another comes: as many components as before.
    world.destroy(one);
    const Counts before = first;
    frames(1);
    tally(cc.gameObject(), second);
    frames(2);
    EXPECT_EQ(first.hits, before.hits);
    EXPECT_EQ(first.stays, before.stays);
    EXPECT_GT(second.hits, 0);
    EXPECT_GT(second.stays, 0);
}

TEST_F(CharacterControllerTest, CollidersInItsOwnHierarchyDoNotBlockIt) {
    ground();
    CharacterController& cc = controller(Vec3{0, 0, 0}, Vec3{0, -2, 2});
    // The bone's capsule sits ahead of the controller in its walking direction and reaches z =
    // 0.5, so it would be in the way if it counted as an obstacle.
    GameObject& bone = object("Bone", Vec3{0, 1, 0.3f});
    bone.transform().setParent(&cc.transform());
    bone.addConfiguredComponent<CapsuleCollider>([](CapsuleCollider& c) { c.radius = 0.2f; });
    body(bone).setKinematic(true);
    // 0.5 s at 2 m/s is 1 m, so the 0.9 below demands nearly unhindered walking.
    frames(25);
    EXPECT_GT(cc.transform().position().z, 0.9f);
}

TEST_F(CharacterControllerTest, VelocityIsTheActualDisplacementOverTheFrameTime) {
    ground();
    box("Wall", Vec3{0, 1, 1.5f}, Vec3{10, 2, 1});
    CharacterController& cc = controller(Vec3{0, 0, 0}, Vec3{2, -2, 0});
    frames(10);
    EXPECT_NEAR(cc.velocity().x, 2, 1e-3f);
    // Blocked head on: nothing moves, so the velocity is zero.
    driver(cc).velocity = Vec3{0, -2, 5};
    // The wall's face at z = 1 is at most ten frames away at 0.1 m per frame; the remaining frames
    // are spent blocked, so the last one shows no displacement.
    frames(30);
    EXPECT_NEAR(glm::length(cc.velocity()), 0, 1e-3f);
    // Motions under minMoveDistance are ignored altogether.
    const Vec3 before = cc.transform().position();
    cc.move(Vec3{0.0005f, 0, 0});
    // Compared exactly, since even half a millimetre of movement would be wrong.
    EXPECT_EQ(cc.transform().position(), before);
}

TEST_F(CharacterControllerTest, DisabledControllerDoesNotMoveAndWarnsOnce) {
    ground();
    CharacterController& cc = controller(Vec3{0, 0, 0});
    cc.setEnabled(false);
    // Capturing starts after the setup, so the count covers only the two moves.
    LogCapture capture;
    cc.move(Vec3{1, 0, 0});
    cc.move(Vec3{1, 0, 0});
    // No frame has run, so the start position must be untouched to the last bit.
    EXPECT_EQ(cc.transform().position(), Vec3(0));
    EXPECT_EQ(capture.count("CharacterController.move called on inactive controller 'Player'"), 1);
}

}  // namespace
}  // namespace physics_test
