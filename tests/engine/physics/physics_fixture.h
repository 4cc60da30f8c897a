#pragma once
// A headless world with a PhysicsWorld, stepped one 0.02 s frame at a time, and builders for the
// objects physics tests need.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace physics_test {

using namespace engine;
using namespace engine::physics;

constexpr float kFrame = 0.02f;

// Layers as a game would number them; the engine knows them only by number.
struct TestLayers {
    static constexpr int Ground = 6;
    static constexpr int Props = 7;
    static constexpr int Player = 8;
    static constexpr int Ragdoll = 10;
};

// Moves its controller by `velocity` every frame, as a motor would.
struct Driver : Component {
    Vec3 velocity{0};
    void Update() override {
        if (auto* cc = getComponent<CharacterController>())
            cc->move(velocity * world().time().deltaTime);
    }
};

// Writes down every physics callback its object receives.
struct Recorder : Component, ContactReceiver {
    std::vector<std::string> events;
    std::vector<Collision> collisions;
    std::vector<ControllerColliderHit> hits;
    std::vector<Ref<Collider>> triggerOthers;

    void OnTriggerEnter(Collider& other) override {
        events.push_back("TriggerEnter " + other.gameObject().name());
        triggerOthers.emplace_back(&other);
    }
    void OnTriggerExit(Collider& other) override {
        events.push_back("TriggerExit " + other.gameObject().name());
    }
    void OnCollisionEnter(const Collision& c) override { note("CollisionEnter", c); }
    void OnCollisionStay(const Collision& c) override { note("CollisionStay", c); }
    void OnCollisionExit(const Collision& c) override { note("CollisionExit", c); }
    void OnControllerColliderHit(const ControllerColliderHit& hit) override { hits.push_back(hit); }

    int count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events) n += e == event;
        return n;
    }

private:
    void note(const char* what, const Collision& c) {
        events.push_back(std::string(what) + " " + (c.gameObject ? c.gameObject->name() : "?"));
        collisions.push_back(c);
    }
};

// A world with physics and builders; tests with a table of cases make one per case.
struct Scene {
    World world;
    PhysicsWorld& physics = world.addSystem<PhysicsWorld>();

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }

    GameObject& object(const std::string& name, Vec3 position, int layer = Layers::Default) {
        GameObject& o = world.createObject(name);
        o.setLayer(layer);
        o.transform().setPosition(position);
        return o;
    }
    BoxCollider& box(const std::string& name, Vec3 position, Vec3 size, int layer = Layers::Default,
                     bool trigger = false) {
        return object(name, position, layer)
            .addConfiguredComponent<BoxCollider>([&](BoxCollider& b) {
                b.size = size;
                b.isTrigger = trigger;
            });
    }
    // A large slab whose top face is at y = 0.
    BoxCollider& ground(int layer = TestLayers::Ground) {
        return box("Ground", Vec3{0, -0.5f, 0}, Vec3{100, 1, 100}, layer);
    }
    // The game's character controller: height 1.8, radius 0.28, feet at `feet`.
    CharacterController& controller(Vec3 feet, Vec3 velocity = Vec3{0}) {
        GameObject& o = object("Player", feet, TestLayers::Player);
        auto& cc = o.addConfiguredComponent<CharacterController>([](CharacterController& c) {
            c.height = 1.8f;
            c.radius = 0.28f;
            c.center = Vec3{0, 0.93f, 0};
        });
        o.addConfiguredComponent<Driver>([&](Driver& d) { d.velocity = velocity; });
        return cc;
    }
    Rigidbody& body(GameObject& o, float mass = 1, bool gravity = true) {
        return o.addConfiguredComponent<Rigidbody>([&](Rigidbody& r) {
            r.mass = mass;
            r.useGravity = gravity;
        });
    }
    static Recorder& recorder(GameObject& o) { return o.addComponent<Recorder>(); }
    static Driver& driver(CharacterController& cc) { return *cc.getComponent<Driver>(); }
};

class PhysicsTest : public ::testing::Test, public Scene {};

}  // namespace physics_test
