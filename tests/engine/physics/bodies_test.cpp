#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/physics/detail/bullet_math.h"
#include "engine/physics/detail/simulation.h"
#include "physics_fixture.h"

namespace physics_test {
namespace {

using BodiesTest = PhysicsTest;

// Impulse and VelocityChange act during the call itself, while Force and Acceleration wait for the
// next step and are multiplied by its length. Mass divides Impulse and Force alone, so a value of
// 4 on 2 kg gives 2 m/s as an impulse and 4 m/s as a velocity change.
TEST_F(BodiesTest, ForceModesChangeTheVelocityOfA2kgBody) {
    struct Case {
        ForceMode mode;
        float atOnce;  // velocity change before any step
        float afterOneStep;
    };
    const Case cases[] = {
        {ForceMode::Impulse, 2.0f, 2.0f},  // 4 N s / 2 kg
        {ForceMode::VelocityChange, 4.0f, 4.0f},
        {ForceMode::Force, 0.0f, 0.04f},         // 4 N / 2 kg over 0.02 s
        {ForceMode::Acceleration, 0.0f, 0.08f},  // 4 m/s^2 over 0.02 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Each case gets its own scene, so no velocity or force carries over.
        Scene s;
        GameObject& o = s.object("Crate", Vec3{0, 10, 0});
        o.addComponent<BoxCollider>();
        Rigidbody& rb = s.body(o, 2, false);
        rb.addForce(Vec3{4, 0, 0}, c.mode);
        EXPECT_NEAR(rb.velocity().x, c.atOnce, 1e-5f);
        s.frames(1);
        EXPECT_NEAR(rb.velocity().x, c.afterOneStep, 1e-5f);
        // Gravity is off for this body, so the push along X must be the only motion.
        EXPECT_NEAR(rb.velocity().y, 0, 1e-6f);
    }
}

// Both the impulse and the velocity set while kinematic must be dropped.
TEST_F(BodiesTest, KinematicAndInactiveBodiesIgnoreForces) {
    GameObject& o = object("Crate", Vec3{0, 10, 0});
    o.addComponent<BoxCollider>();
    Rigidbody& rb = body(o, 2, false);
    rb.setKinematic(true);
    rb.addForce(Vec3{4, 0, 0}, ForceMode::Impulse);
    rb.setVelocity(Vec3{1, 0, 0});
    frames(1);
    EXPECT_EQ(rb.velocity(), Vec3(0));
    EXPECT_EQ(o.transform().position(), Vec3(0, 10, 0));
    rb.setKinematic(false);
    rb.addForce(Vec3{4, 0, 0}, ForceMode::Impulse);
    // 4 N s on 2 kg gives 2 m/s. Had the earlier impulse been kept for later, this would read 4.
    EXPECT_NEAR(rb.velocity().x, 2, 1e-5f);
}

// Kinematic and fixed objects keep no broadphase pair between them; a body that turns dynamic on
// the ground gets its pair with the ground back and rests on it (a ragdoll released on the floor).
TEST_F(BodiesTest, AKinematicBodyTurnedDynamicOnTheGroundRestsOnIt) {
    ground();
    BoxCollider& crate = box("Crate", Vec3{0, 0.5f, 0}, Vec3{1, 1, 1});
    Rigidbody& rb = body(crate.gameObject());
    rb.setKinematic(true);
    // These frames run while the crate is kinematic, so the switch happens in a world that has
    // already been stepping with the crate touching the ground.
    frames(10);
    rb.setKinematic(false);
    // The lowest point of the whole second is kept, because a crate that dipped into the ground
    // and was pushed out again would still pass the check at the end. At most 1 cm of sinking is
    // allowed.
    float lowest = crate.transform().position().y;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        lowest = std::min(lowest, crate.transform().position().y);
    }
    EXPECT_GT(lowest, 0.49f);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.01f);
}

TEST_F(BodiesTest, DynamicBodyFallsWritesItsPoseAndSettlesToSleep) {
    ground();
    GameObject& o = object("Ball", Vec3{0, 2, 0});
    o.addComponent<SphereCollider>();
    Rigidbody& rb = body(o);
    // Short enough to stay in free fall: the drop is about 0.47 m, which leaves the ball near 1.53
    // m and well clear of the ground.
    frames(15);
    // Semi-implicit Euler: after n steps the drop is g dt^2 n (n + 1) / 2.
    EXPECT_NEAR(o.transform().position().y, 2 - 9.81f * 0.0004f * 15 * 16 / 2, 0.01f);
    // 15 steps of 0.02 s are 0.3 s of gravity.
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.3f, 0.01f);
    frames(200);
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.02f);
    EXPECT_TRUE(rb.isSleeping());
    // The push has to wake the body, or the velocity would have no effect on it.
    rb.addForce(Vec3{0, 3, 0}, ForceMode::VelocityChange);
    EXPECT_FALSE(rb.isSleeping());
    frames(5);
    // 3 m/s over 0.1 s lifts it 0.3 m and gravity takes back about 0.06 m, so it should be near
    // 0.74.
    EXPECT_GT(o.transform().position().y, 0.6f);
}

// A position set between two steps replaces the body's own. The next step then moves on from
// there: 10 plus 0.02 s at 1 m/s is 10.02.
TEST_F(BodiesTest, TeleportingADynamicBodyThroughItsTransformMovesIt) {
    GameObject& o = object("Ball", Vec3{0, 2, 0});
    o.addComponent<SphereCollider>();
    Rigidbody& rb = body(o, 1, false);
    rb.setVelocity(Vec3{1, 0, 0});
    frames(5);
    o.transform().setPosition(Vec3{10, 0, 0});
    frames(1);
    EXPECT_NEAR(o.transform().position().x, 10.02f, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 1, 1e-5f);  // the velocity is kept
}

// The paddle is moved by its transform alone, 0.04 m a frame. The body has to derive a speed of 2
// m/s from that, since a paddle that merely jumped from place to place would not push properly.
TEST_F(BodiesTest, KinematicBodyFollowsItsTransformAndShovesDynamicOnes) {
    ground();
    BoxCollider& crate = box("Crate", Vec3{2, 0.25f, 0}, Vec3{0.5f, 0.5f, 0.5f});
    body(crate.gameObject(), 1);
    BoxCollider& paddle = box("Paddle", Vec3{0, 0.5f, 0}, Vec3{0.2f, 1, 2});
    Rigidbody& paddleBody = body(paddle.gameObject());
    paddleBody.setKinematic(true);
    for (int i = 0; i < 50; ++i) {
        paddle.transform().setPosition(paddle.transform().position() + Vec3{2 * kFrame, 0, 0});
        frames(1);
    }
    EXPECT_NEAR(paddle.transform().position().x, 2, 1e-4f);
    EXPECT_NEAR(paddleBody.velocity().x, 2, 0.01f);
    // The paddle ends at x = 2 with half a width of 0.1, and the crate's half width is 0.25. A
    // crate that was pushed along is therefore at about 2.35 or beyond.
    EXPECT_GT(crate.transform().position().x, 2.3f);
}

// A body without parts keeps its broadphase box where it was while it moves; the step in which it
// gets a part must put the box where the body is, or crates and queries would miss it.
TEST_F(BodiesTest, ABodyThatMovedWithoutPartsMeetsThingsWhereItIsOnceItGetsOne) {
    ground();
    BoxCollider& crate = box("Crate", Vec3{12, 0.25f, 0}, Vec3{0.5f, 0.5f, 0.5f});
    body(crate.gameObject(), 1);
    GameObject& bone = object("Bone", Vec3{0, 0.5f, 0});
    Rigidbody& boneBody = body(bone);
    boneBody.setKinematic(true);
    for (int i = 0; i < 60; ++i) {  // walks 10 m, far out of the box it started in
        bone.transform().setPosition(bone.transform().position() + Vec3{10.0f / 60, 0, 0});
        frames(1);
    }
    BoxCollider& part = bone.addComponent<BoxCollider>();
    part.size = Vec3{0.4f, 1, 2};
    frames(1);
    EXPECT_TRUE(
        physics.checkSphere(Vec3{10, 0.5f, 0}, 0.1f, kAllLayers, QueryTriggerInteraction::Ignore));
    for (int i = 0; i < 50; ++i) {
        bone.transform().setPosition(bone.transform().position() + Vec3{2 * kFrame, 0, 0});
        frames(1);
    }
    EXPECT_GT(crate.transform().position().x, 12.3f);  // shoved
}

// A kinematic body's velocities are the ones Bullet's own saveKinematicState gives for its last
// two poses, to the bit, however late they are read.
TEST_F(BodiesTest, KinematicVelocitiesAreBulletsOwnFromTheLastTwoPoses) {
    BoxCollider& paddle = box("Paddle", Vec3{0, 1, 0}, Vec3{0.2f, 1, 2});
    Rigidbody& rb = body(paddle.gameObject());
    rb.setKinematic(true);
    frames(1);
    btBoxShape shape(btVector3(1, 1, 1));
    btRigidBody reference(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &shape));
    auto bits = [](Vec3 v) {
        std::array<std::uint32_t, 3> b;
        std::memcpy(b.data(), &v, sizeof b);
        return b;
    };
    for (int i = 0; i < 40; ++i) {
        const btTransform before = rb.backend().body->getWorldTransform();
        Transform& t = paddle.transform();
        t.setPosition(t.position() + Vec3{0.013f * static_cast<float>(i % 5), 0, 0.02f});
        // Turns of several sizes about changing axes, and some frames without any.
        if (i % 4 != 3)
            t.setRotation(glm::angleAxis(0.05f * static_cast<float>(i % 7),
                                         glm::normalize(Vec3{1, static_cast<float>(i), 2})) *
                          t.rotation());
        frames(1);
        reference.setInterpolationWorldTransform(before);
        reference.setWorldTransform(rb.backend().body->getWorldTransform());
        reference.saveKinematicState(kFrame);
        if (i % 3 == 0) continue;  // left unread for a step: the next one replaces it
        EXPECT_EQ(bits(rb.angularVelocity()), bits(detail::toVec3(reference.getAngularVelocity())))
            << "frame " << i;
        EXPECT_EQ(bits(rb.velocity()), bits(detail::toVec3(reference.getLinearVelocity())))
            << "frame " << i;
    }
}

// A kinematic body's Bullet pose is its object's pose through its centre-of-mass frame, to the
// bit: while it walks straight, after turns, with a turn back to an earlier rotation, and after
// its parts change (a new centre of mass) without any turn.
TEST_F(BodiesTest, KinematicBulletPoseIsTheObjectPoseThroughTheCentreOfMassToTheBit) {
    GameObject& walker = object("Walker", Vec3{0, 0, 0});
    walker.transform().setParent(&object("Crowd", Vec3{1, 2, 3}).transform());
    walker.transform().setRotation(math::fromEuler(0, 20, 0));
    Rigidbody& rb = body(walker);
    rb.setKinematic(true);
    auto& capsule = walker.addConfiguredComponent<CapsuleCollider>([](CapsuleCollider& c) {
        c.radius = 0.3f;
        c.height = 1.8f;
        c.center = Vec3{0, 0.9f, 0};
    });
    GameObject& arm = object("Arm", Vec3{0});
    arm.transform().setParent(&walker.transform(), false);
    arm.transform().setLocalPosition(Vec3{0.4f, 1.2f, 0});
    arm.transform().setLocalRotation(math::fromEuler(0, 0, 35));
    BoxCollider& armBox = arm.addComponent<BoxCollider>();
    armBox.size = Vec3{0.6f, 0.1f, 0.1f};
    const Quat earlier = walker.transform().rotation();
    auto bits = [](const btTransform& t) {
        std::array<float, 12> f{};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                f[static_cast<std::size_t>(3 * row + col)] = t.getBasis()[row][col];
        for (int i = 0; i < 3; ++i) f[static_cast<std::size_t>(9 + i)] = t.getOrigin()[i];
        std::array<std::uint32_t, 12> b;
        std::memcpy(b.data(), f.data(), sizeof b);
        return b;
    };
    for (int i = 0; i < 24; ++i) {
        Transform& t = walker.transform();
        t.setPosition(t.position() + Vec3{0.031f, 0, 0.017f * static_cast<float>(i % 3)});
        if (i % 6 == 2) t.setRotation(math::fromEuler(0, 7.0f * static_cast<float>(i), 0));
        if (i == 9) t.setRotation(earlier);
        if (i == 14) capsule.center = Vec3{0.1f, 0.7f, 0};  // moves the centre of mass
        if (i == 18) armBox.size = Vec3{1.2f, 0.1f, 0.1f};
        frames(1);
        const btTransform expected =
            detail::toBt(t.position(), t.rotation()) * rb.backend().principal;
        EXPECT_EQ(bits(rb.backend().body->getWorldTransform()), bits(expected)) << "frame " << i;
    }
}

// The solver sees a kinematic body's turn: a crate resting on a spinning turntable is carried.
TEST_F(BodiesTest, ACrateOnASpinningKinematicTurntableTurnsWithIt) {
    ground();
    BoxCollider& table = box("Table", Vec3{0, 0.1f, 0}, Vec3{4, 0.2f, 4});
    body(table.gameObject()).setKinematic(true);
    BoxCollider& crate = box("Crate", Vec3{1.2f, 0.45f, 0}, Vec3{0.5f, 0.5f, 0.5f});
    body(crate.gameObject(), 1);
    frames(10);  // settles on the table
    const float turnPerFrame = glm::radians(90.0f) * kFrame;
    for (int i = 0; i < 50; ++i) {
        table.transform().setRotation(glm::angleAxis(turnPerFrame, Vec3{0, 1, 0}) *
                                      table.transform().rotation());
        frames(1);
    }
    // A quarter turn of the table in that second: the crate, slipping as it starts, went a good
    // part of the way round with it (a solver blind to the turn leaves it where it was).
    const Vec3 p = crate.transform().position();
    EXPECT_GT(glm::degrees(std::atan2(-p.z, p.x)), 30.0f);
}

TEST_F(BodiesTest, CollidersOnChildObjectsMoveWithTheirBody) {
    ground();
    GameObject& root = object("Bench", Vec3{0, 3, 0});
    // One part wakes before the body exists, one after: both become parts of it.
    GameObject& left = object("Left", Vec3{-1, 3, 0});
    // Parented before the Rigidbody is added to the root, so the body has to pick up a collider
    // that is already there.
    left.transform().setParent(&root.transform());
    BoxCollider& leftBox = left.addComponent<BoxCollider>();
    leftBox.size = Vec3{0.5f};
    Rigidbody& rb = body(root);
    GameObject& right = object("Right", Vec3{1, 3, 0});
    right.transform().setParent(&root.transform());
    BoxCollider& rightBox = right.addComponent<BoxCollider>();
    rightBox.size = Vec3{0.5f};
    // Neither part has a Rigidbody of its own, so both belong to the one on their parent, and the
    // world counts a single body.
    EXPECT_EQ(leftBox.attachedRigidbody(), &rb);
    EXPECT_EQ(rightBox.attachedRigidbody(), &rb);
    EXPECT_EQ(physics.bodyCount(), 1u);

    frames(150);
    // It rests on both parts, level, and the parts' objects went with it.
    EXPECT_NEAR(left.transform().position().y, 0.25f, 0.02f);
    EXPECT_NEAR(right.transform().position().y, 0.25f, 0.02f);
    // The parts started 2 m apart. A compound is rigid, so the distance may differ by rounding
    // only.
    EXPECT_NEAR(right.transform().position().x - left.transform().position().x, 2, 1e-3f);
    // A query at the part's new place must find its collider, which shows that the shape moved
    // along with the object.
    EXPECT_TRUE(physics.checkSphere(right.transform().position(), 0.1f, kAllLayers,
                                    QueryTriggerInteraction::Ignore));
}

// Only the body goes; the shelf's collider stays in the world and can still carry things.
TEST_F(BodiesTest, RemovingTheRigidbodyLeavesItsCollidersStatic) {
    BoxCollider& shelf = box("Shelf", Vec3{0, 1, 0}, Vec3{2, 0.2f, 2});
    Rigidbody& rb = body(shelf.gameObject(), 1, false);
    world.destroy(rb);
    frames(1);
    EXPECT_EQ(physics.bodyCount(), 0u);
    EXPECT_EQ(shelf.attachedRigidbody(), nullptr);
    GameObject& ball = object("Ball", Vec3{0, 3, 0});
    ball.addComponent<SphereCollider>().radius = 0.25f;
    body(ball);
    frames(100);
    // The shelf's top is at 1 + 0.1 and the ball's radius is 0.25, so it rests at 1.35. Without
    // the collider it would have dropped past that height.
    EXPECT_NEAR(ball.transform().position().y, 1.35f, 0.02f);
}

// A sleeping body is not simulated, so it would hang in the air if a change to its support did not
// wake it. The shelf is first moved and then destroyed, and the ball must be asleep before each
// change for the check to mean anything.
TEST_F(BodiesTest, SleepingBodiesWakeWhenWhatTheyRestOnMovesOrGoes) {
    ground();
    BoxCollider& shelf = box("Shelf", Vec3{0, 2, 0}, Vec3{2, 0.2f, 2});
    GameObject& ball = object("Ball", Vec3{0, 2.6f, 0});
    ball.addComponent<SphereCollider>().radius = 0.25f;
    Rigidbody& rb = body(ball);
    frames(200);
    ASSERT_TRUE(rb.isSleeping());
    shelf.transform().setPosition(Vec3{0, 1, 0});  // the shelf drops a metre
    frames(100);
    // The lowered shelf has its top at 1.1, plus the radius of 0.25.
    EXPECT_NEAR(ball.transform().position().y, 1.35f, 0.02f);
    frames(200);
    ASSERT_TRUE(rb.isSleeping());
    world.destroy(shelf.gameObject());
    frames(100);
    EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.02f);
}

TEST_F(BodiesTest, DragAndGravitySettingsApplyFromTheNextStep) {
    // Drag keeps 1 / (1 + drag * dt) of the velocity each step.
    struct Case {
        float drag;
        float coasting;  // speed after 1 s from 5 m/s
        float falling;   // then speed after 1 s of falling from rest at 1 m/s^2
    };
    // The factor for a drag of 1 with steps of 0.02 s.
    const float k = 1 / 1.02f;
    // Without drag the speed stays 5 while coasting and reaches 1 m/s after a second of falling.
    // With drag 1, coasting keeps k to the power of 50, about 0.37, so 5 becomes 1.86. In the fall
    // each step adds 0.02 and then multiplies by k, and that geometric sum over 50 steps comes to
    // about 0.63.
    const Case cases[] = {
        {0, 5.0f, 1.0f},
        {1, 5.0f * std::pow(k, 50.0f), kFrame * k * (1 - std::pow(k, 50.0f)) / (1 - k)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        Scene s;
        GameObject& o = s.object("Puck", Vec3{0});
        o.addComponent<SphereCollider>();
        Rigidbody& rb = s.body(o, 1, false);
        rb.drag = c.drag;
        rb.setVelocity(Vec3{5, 0, 0});
        s.frames(50);
        EXPECT_NEAR(rb.velocity().x, c.coasting, 0.05f);
        EXPECT_NEAR(rb.velocity().y, 0, 1e-6f);
        // The fall is measured from rest, so the speed left over from coasting is cleared first.
        rb.setVelocity(Vec3{0});
        rb.useGravity = true;
        s.physics.gravity = Vec3{0, -1, 0};
        s.frames(50);
        EXPECT_NEAR(rb.velocity().y, -c.falling, 0.02f);
    }
}

// The push falls off linearly to zero at the radius, measured to the nearest point of the collider
// and not to its centre. The far ball's nearest point is 4.75 m away, beyond the radius of 3, so
// it gets nothing. With a mass of 1 kg the impulse equals the change in velocity.
TEST_F(BodiesTest, ExplosionPushesBodiesWithinItsRadiusAway) {
    auto ball = [&](const char* name, Vec3 at) -> Rigidbody& {
        GameObject& o = object(name, at);
        o.addComponent<SphereCollider>().radius = 0.25f;
        return body(o, 1, false);
    };
    Rigidbody& nearBall = ball("Near", Vec3{1, 0, 0});
    Rigidbody& farBall = ball("Far", Vec3{0, 0, 5});
    nearBall.addExplosionForce(10, Vec3{0}, 3, 0, ForceMode::Impulse);
    farBall.addExplosionForce(10, Vec3{0}, 3, 0, ForceMode::Impulse);
    // Nearest point 0.75 m away: 10 * (1 - 0.75 / 3) along +x.
    EXPECT_NEAR(nearBall.velocity().x, 7.5f, 1e-3f);
    EXPECT_NEAR(nearBall.velocity().y, 0, 1e-4f);
    EXPECT_EQ(farBall.velocity(), Vec3(0));
    // The upwards modifier lowers the origin, so the push lifts.
    nearBall.setVelocity(Vec3{0});
    // No frame has run, so the ball is still at x = 1, level with the given centre. Any upward
    // speed can come only from the modifier.
    nearBall.addExplosionForce(10, Vec3{0}, 3, 1, ForceMode::Impulse);
    EXPECT_GT(nearBall.velocity().y, 1.0f);
}

// Colliders and bodies may be added before the physics system exists. It has to find them when it
// is added, and then simulate them as usual.
TEST(PhysicsWorldAddedLate, AdoptsComponentsThatWokeBeforeIt) {
    World world;
    LogCapture capture;
    GameObject& floor = world.createObject("Ground");
    floor.transform().setPosition(Vec3{0, -0.5f, 0});
    floor.addComponent<BoxCollider>().size = Vec3{10, 1, 10};
    GameObject& ball = world.createObject("Ball");
    ball.transform().setPosition(Vec3{0, 2, 0});
    ball.addComponent<SphereCollider>();
    ball.addComponent<Rigidbody>();
    // An earlier test in the same process may already have used up the message, so none is as
    // valid as one.
    EXPECT_LE(capture.countContaining("world has no PhysicsWorld yet"), 1);  // once per run
    PhysicsWorld& physics = world.addSystem<PhysicsWorld>();
    world.run(2.0f, kFrame);
    EXPECT_EQ(physics.bodyCount(), 1u);
    // The ground counts as a collider without being a body, so there are two colliders and one
    // body.
    EXPECT_EQ(physics.colliderCount(), 2u);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
}

// A single NaN can spread through contacts to whatever a body touches, so it has to be caught
// where it enters: in a size, a mass or a transform.
TEST_F(BodiesTest, NonFiniteSettingsAndPosesNeverReachTheSimulation) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ground();
    LogCapture capture;
    GameObject& bad = object("Bad", Vec3{3, 2, 0});
    bad.addComponent<BoxCollider>().size = Vec3{nan, 1, 1};
    body(bad, nan);
    BoxCollider& wall = box("Wall", Vec3{-3, 1, 0}, Vec3{1});
    wall.transform().setPosition(Vec3{nan, 0, 0});
    GameObject& ball = object("Ball", Vec3{0, 2, 0});
    ball.addComponent<SphereCollider>();
    body(ball);
    frames(100);
    // The rest of the world is unharmed.
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    // The bad body became a thin plate of some mass, resting on the ground.
    EXPECT_GT(bad.transform().position().y, -0.01f);
    // The range runs from a plate lying flat, with its centre near 0, to one standing on its 1 m
    // edge, with its centre at 0.5.
    EXPECT_LT(bad.transform().position().y, 0.51f);
    // The wall's transform stays bad for all 100 frames, yet the error is logged once.
    EXPECT_EQ(capture.count(LogLevel::Error,
                            "'Wall' has a non-finite position or rotation; its BoxCollider keeps "
                            "its last pose"),
              1);
    // The wall is still found where it stood before the bad position was set.
    EXPECT_TRUE(physics.checkSphere(Vec3{-3, 1, 0}, 0.1f, kAllLayers));
}

// A chain of capsule bones, each a child of the one before, joined to its parent bone.
struct Rig {
    // Bone i and body i belong to the same object. The pointers don't own anything: the objects
    // live in the scene's world and must outlast this struct.
    std::vector<GameObject*> bones;
    std::vector<Rigidbody*> bodies;
};

// Builds the chain upright, the first bone at a height of 3 and each next one 0.5 higher. The
// first bone has no parent and so no joint, which makes one joint fewer than there are bones.
Rig chain(Scene& s, int count) {
    Rig rig;
    Transform* parent = nullptr;
    for (int i = 0; i < count; ++i) {
        GameObject& bone =
            s.object("Bone" + std::to_string(i), Vec3{0, 3 + 0.5f * i, 0}, TestLayers::Ragdoll);
        if (parent) bone.transform().setParent(parent);
        bone.addConfiguredComponent<CapsuleCollider>([](CapsuleCollider& c) {
            c.radius = 0.1f;
            c.height = 0.45f;
            c.center = Vec3{0, 0.25f, 0};
        });
        Rigidbody& rb = s.body(bone);
        // Kinematic from the start, so the chain stands still until the caller releases it.
        rb.setKinematic(true);
        if (parent) {
            // The parent got its Rigidbody in the previous round of the loop, so it is there to be
            // joined to.
            Rigidbody* parentBody = parent->gameObject().getComponent<Rigidbody>();
            bone.addConfiguredComponent<CharacterJoint>([&](CharacterJoint& j) {
                j.connectedBody = parentBody;
                j.axis = Vec3{0, 1, 0};
                j.swingAxis = Vec3{1, 0, 0};
            });
        }
        rig.bones.push_back(&bone);
        rig.bodies.push_back(&rb);
        // Set last, so that this bone becomes the parent in the next round.
        parent = &bone.transform();
    }
    return rig;
}

// Holds the chain, lets it fall, and checks the joints both by where the bones end up and by how
// many joints the world counts.
TEST_F(BodiesTest, RagdollBonesStayJoinedAsTheyFall) {
    ground();
    Rig rig = chain(*this, 4);
    EXPECT_EQ(physics.jointCount(), 3u);
    frames(10);  // kinematic: held where the transforms are
    EXPECT_EQ(rig.bones[0]->transform().position(), Vec3(0, 3, 0));
    // All bones are released before the next frame, so no bone stays fixed while its neighbours
    // fall.
    for (Rigidbody* rb : rig.bodies) rb->setKinematic(false);
    // An upright chain could stay balanced, so the top bone gets a sideways push.
    rig.bodies[3]->addForce(Vec3{2, 0, 0}, ForceMode::VelocityChange);  // topple it
    frames(150);
    for (std::size_t i = 1; i < rig.bones.size(); ++i) {
        // Each bone's anchor (its own origin) stays at the top of its parent's capsule.
        const Transform& bone = rig.bones[i]->transform();
        const Transform& parent = rig.bones[i - 1]->transform();
        // Each bone was placed 0.5 above its parent's origin, so that point in the parent's space
        // is where the two must still meet. Up to 5 cm of give is allowed after the fall.
        EXPECT_NEAR(glm::length(bone.position() - parent.transformPoint(Vec3{0, 0.5f, 0})), 0,
                    0.05f)
            << i;
        EXPECT_LT(bone.position().y, 1.0f) << i;  // down on the ground
    }
    // Removing a bone's body breaks its joints; bringing it back joins them again.
    rig.bodies[1]->setEnabled(false);
    // Bone 1 is joined to bones 0 and 2, so both of those joints go and only the one between bones
    // 2 and 3 is left.
    EXPECT_EQ(physics.jointCount(), 1u);
    rig.bodies[1]->setEnabled(true);
    // The count is checked after a frame, which gives the joints a step in which to be made again.
    frames(1);
    EXPECT_EQ(physics.jointCount(), 3u);
}

}  // namespace
}  // namespace physics_test
