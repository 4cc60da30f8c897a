// Walking into crates, end to end: the motor moves the character controller, the controller
// reports its hits, BasicRigidBodyPush shoves what it may and the physics world slides the crate.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/physics/rigidbody.h"
#include "game/player/basic_rigid_body_push.h"
#include "motor_fixture.h"

namespace {

using content::GameLayers;
using engine::Vec3;

constexpr Vec3 kCrateStart{0, 0.3f, 3};  // a 0.6 m crate on the ground, 3 m ahead of the player
constexpr float kFrame = 1.0f / 60.0f;

// Rests a 0.6 m crate on the ground; mass and layer are set before it joins the physics world.
engine::physics::Rigidbody& addCrate(engine::World& world, float mass,
                                     int layer = GameLayers::Props, bool kinematic = false,
                                     Vec3 at = kCrateStart) {
    engine::GameObject& crate = pacerun_test::addBox(world, "Crate", at, {0.6f, 0.6f, 0.6f}, layer);
    return crate.addConfiguredComponent<engine::physics::Rigidbody>(
        [&](engine::physics::Rigidbody& body) {
            body.mass = mass;
            body.setKinematic(kinematic);
        });
}

// Every impulse the push rule gives the crate, by the number of frames completed before it came
// (it runs after the motor on the player, so a frame's hits come before its count goes up).
class PushJournal : public engine::Component, public engine::physics::ContactReceiver {
public:
    engine::Ref<engine::physics::Rigidbody> crate;
    int frame = 0;
    std::vector<std::pair<int, Vec3>> impulses;
    int hitsFromAbove = 0;

    void OnControllerColliderHit(const engine::physics::ControllerColliderHit& hit) override {
        if (!crate || hit.rigidbody.get() != crate.get()) return;
        if (hit.moveDirection.y < -0.3f) {
            ++hitsFromAbove;
            return;
        }
        const auto* push = getComponent<Pacekit::BasicRigidBodyPush>();
        impulses.emplace_back(frame,
                              Vec3{hit.moveDirection.x, 0, hit.moveDirection.z} * push->strength);
    }
    void Update() override { ++frame; }
};

class CratePush : public test::MotorWorld {
public:
    void SetUp() override {
        MotorWorld::SetUp();
        journal = &player->addComponent<PushJournal>();
        push = player->getComponent<Pacekit::BasicRigidBodyPush>();
    }
    // Walks straight at the crate for `seconds`, lets go of the stick and waits for all to rest.
    float walkInto(engine::physics::Rigidbody& crate, float seconds = 1.5f) {
        journal->crate = &crate;
        inputs->MoveInput({0, 1});
        frames(static_cast<int>(seconds * 60));
        inputs->MoveInput({0, 0});
        frames(180);
        return glm::length(crate.transform().position() - kCrateStart);
    }

    PushJournal* journal = nullptr;
    Pacekit::BasicRigidBodyPush* push = nullptr;
};

// The same crate in a world with the same ground and clock but no character, given the recorded
// impulses on the frames they came in: where those impulses alone slide it.
float replayedDistance(float mass, const std::vector<std::pair<int, Vec3>>& impulses, int frames) {
    engine::World world;
    world.addSystem<engine::physics::PhysicsWorld>();
    content::setUpGameLayers(world);
    world.loadSceneNow(
        {"replay", [](engine::World& w) {
             pacerun_test::addBox(w, "Ground", {0, -0.5f, 0}, {60, 1, 60}, GameLayers::Ground);
         }});
    for (int i = 0; i < 60; ++i) world.step(kFrame);  // the fixture's settle
    engine::physics::Rigidbody& crate = addCrate(world, mass);
    std::size_t next = 0;
    for (int frame = 0; frame < frames; ++frame) {
        world.step(kFrame);
        for (; next < impulses.size() && impulses[next].first == frame; ++next)
            crate.addForce(impulses[next].second, engine::physics::ForceMode::Impulse);
    }
    return glm::length(crate.transform().position() - kCrateStart);
}

TEST_F(CratePush, TheCourseCharacterPushesOnlyThePropsLayer) {
    EXPECT_TRUE(push->canPush);
    EXPECT_EQ(push->pushLayers, engine::physics::layerBit(GameLayers::Props));
}

TEST_F(CratePush, WalkingAtLevelSpeedSlidesALightCrateAsFarAsItsImpulsesPredict) {
    ASSERT_EQ(manager().CurrentMoveSpeed(), 6);
    engine::physics::Rigidbody& crate = addCrate(world, 5);
    const float moved = walkInto(crate);
    ASSERT_FALSE(journal->impulses.empty()) << "the character reached the crate";
    for (const auto& [frame, impulse] : journal->impulses) {
        EXPECT_NEAR(impulse.z, push->strength, 0.05f) << "straight ahead, frame " << frame;
        EXPECT_NEAR(impulse.x, 0, 0.05f);
    }
    const float predicted = replayedDistance(5, journal->impulses, journal->frame);
    EXPECT_GT(predicted, 1.0f) << journal->impulses.size() << " impulses";
    EXPECT_NEAR(moved, predicted, 0.1f * predicted)
        << "nothing but the push moves it (the capsule itself only collides)";
    EXPECT_GT(crate.transform().position().z, kCrateStart.z + 1) << "forward, the way it walked";
}

TEST_F(CratePush, AHeavyCrateBarelyMoves) {
    engine::physics::Rigidbody& light = addCrate(world, 5);
    const float lightMoved = walkInto(light);
    world.destroy(light.gameObject());
    frames(1);
    // Back to the start, facing the same way.
    controller->setEnabled(false);
    player->transform().setPosition({0, 0, 0});
    controller->setEnabled(true);
    frames(30);
    engine::physics::Rigidbody& heavy = addCrate(world, 200);
    journal->impulses.clear();
    const float heavyMoved = walkInto(heavy);
    EXPECT_FALSE(journal->impulses.empty()) << "pushed, like the light one";
    EXPECT_LT(heavyMoved, lightMoved / 10) << "light " << lightMoved << " m, heavy " << heavyMoved;
}

TEST_F(CratePush, CratesThePushMayNotTouchStayPut) {
    struct Case {
        const char* name;
        int layer;
        bool kinematic;
        std::function<void(CratePush&)> arrange;
    };
    const Case cases[] = {
        {"push switched off", GameLayers::Props, false,
         [](CratePush& t) { t.push->canPush = false; }},
        {"on another layer", GameLayers::Ground, false, [](CratePush&) {}},
        {"kinematic", GameLayers::Props, true, [](CratePush&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.arrange(*this);
        engine::physics::Rigidbody& crate = addCrate(world, 5, c.layer, c.kinematic);
        journal->crate = &crate;
        const float moved = walkInto(crate);
        EXPECT_LT(moved, 0.01f);
        // The character walked up to it and was stopped there.
        EXPECT_NEAR(player->transform().position().z, kCrateStart.z - 0.3f - controller->radius,
                    0.1f);
    }
}

TEST_F(CratePush, JumpingOntoACrateInThePathDoesNotPushIt) {
    // A running jump at level speed peaks 1.2 m up and passes the crate's top (0.6 m) on the way
    // down about 4.1 m after take-off: the character lands on the crate, not against its face.
    const Vec3 at{0, 0.3f, 6};
    engine::physics::Rigidbody& crate = addCrate(world, 5, GameLayers::Props, false, at);
    journal->crate = &crate;
    inputs->MoveInput({0, 1});
    while (player->transform().position().z < at.z - 4.1f) frames(1);
    inputs->JumpInput(true);
    frames(1);
    inputs->JumpInput(false);
    int airborne = 0;
    while (!(motor->Grounded && height() > 0.5f) && airborne++ < 90) frames(1);
    inputs->MoveInput({0, 0});
    frames(60);
    EXPECT_NEAR(height(), 0.6f, 0.05f) << "standing on the crate";
    EXPECT_GT(journal->hitsFromAbove, 0) << "landed and stood on";
    EXPECT_TRUE(journal->impulses.empty()) << journal->impulses.size() << " pushes";
    EXPECT_LT(glm::length(crate.transform().position() - at), 0.01f);

    inputs->JumpInput(true);  // and a jump on the spot from it
    frames(1);
    inputs->JumpInput(false);
    frames(90);
    EXPECT_EQ(motor->JumpCount(), 2);
    EXPECT_LT(glm::length(crate.transform().position() - at), 0.01f);
    EXPECT_NEAR(height(), 0.6f, 0.05f);
}

}  // namespace
