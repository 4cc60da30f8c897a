/*
 * Checks which contacts make the character push a rigid body and how hard. Each test builds a hit
 * by hand and passes it straight to the contact handler, so no character has to move or collide.
 * The body's velocity is read right after the call, and with gravity off it can come only from the
 * push.
 */
#include <gtest/gtest.h>

#include "content/layers.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/player/basic_rigid_body_push.h"

namespace {

using content::GameLayers;
using engine::Vec3;
using engine::physics::ControllerColliderHit;
using engine::physics::layerBit;
using engine::physics::Layers;

class RigidBodyPush : public ::testing::Test {
public:
    RigidBodyPush() { world.addSystem<engine::physics::PhysicsWorld>().gravity = {0, 0, 0}; }
    void SetUp() override { Build(); }
    // A fresh scene: the pusher and one free 1 kg crate on the "Props" layer, gravity off.
    void Build() {
        // Loading replaces the scene, so pusher and body are assigned anew here, and pointers
        // copied from an earlier build must not be used.
        world.loadSceneNow(
            {"push", [this](engine::World& w) {
                 pusher = &w.createObject("Player").addComponent<Pacekit::BasicRigidBodyPush>();
                 pusher->canPush = true;
                 pusher->strength = 2;
                 pusher->pushLayers = layerBit(GameLayers::Props);
                 auto& crate = w.createObject("Crate");
                 crate.setLayer(GameLayers::Props);
                 crate.addComponent<engine::physics::BoxCollider>();
                 body = &crate.addComponent<engine::physics::Rigidbody>();
                 body->mass = 1;
             }});
        world.step(0.02f);
    }
    // Fills in the body, its collider and the move direction, and leaves the other fields of the
    // hit at their defaults.
    ControllerColliderHit hitMoving(Vec3 direction) {
        ControllerColliderHit hit;
        hit.rigidbody = body;
        hit.collider = body->getComponent<engine::physics::Collider>();
        hit.moveDirection = direction;
        return hit;
    }

    engine::World world;
    Pacekit::BasicRigidBodyPush* pusher = nullptr;
    engine::physics::Rigidbody* body = nullptr;
};

TEST_F(RigidBodyPush, PushesAlongTheHorizontalMoveDirectionTimesStrength) {
    // The vertical part is dropped and the rest is doubled by strength 2: 0.6 becomes 1.2 and 0.8
    // becomes 1.6. The horizontal part has length 1, so no rescaling enters into the numbers.
    pusher->OnControllerColliderHit(hitMoving({0.6f, -0.2f, 0.8f}));
    const Vec3 v = body->velocity();  // an impulse on 1 kg: the velocity change equals it
    EXPECT_NEAR(v.x, 1.2f, 1e-4f);
    EXPECT_NEAR(v.y, 0.0f, 1e-4f);
    EXPECT_NEAR(v.z, 1.6f, 1e-4f);
    pusher->OnControllerColliderHit(hitMoving({0.6f, -0.2f, 0.8f}));  // every contact adds its own
    EXPECT_NEAR(body->velocity().x, 2.4f, 1e-4f);
}

TEST_F(RigidBodyPush, LeavesBodiesAloneWhenTheRulesSaySo) {
    struct Case {
        const char* name;
        std::function<void(RigidBodyPush&)> arrange;
        Vec3 direction;
    };
    // Each row breaks one rule and leaves the rest of the scene ready to push. The last row
    // changes nothing in the scene and relies on its downward direction alone.
    const Case cases[] = {
        {"switched off", [](RigidBodyPush& t) { t.pusher->canPush = false; }, {1, 0, 0}},
        {"kinematic", [](RigidBodyPush& t) { t.body->setKinematic(true); }, {1, 0, 0}},
        {"off the push layers",
         [](RigidBodyPush& t) { t.body->gameObject().setLayer(Layers::Default); },
         {1, 0, 0}},
        {"moving steeply down", [](RigidBodyPush&) {}, {0.3f, -0.9f, 0.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt before arrange runs, so a flag, layer or kinematic setting from the previous row
        // cannot be the reason a body stays still.
        Build();
        c.arrange(*this);
        pusher->OnControllerColliderHit(hitMoving(c.direction));
        // Exact zero is a fair test because the body starts at rest and a refused push must not
        // touch its velocity.
        EXPECT_EQ(body->velocity(), Vec3(0));
    }
}

}  // namespace
