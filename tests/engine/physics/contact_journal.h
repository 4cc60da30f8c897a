#pragma once
// A seeded pile-up: a row of boxes dropped onto a floor and through a trigger at once, with every
// contact callback written to one journal in the order the world dispatched it, and the final
// pose of the last box as bits. Shared by the contact-order test and the program it compares
// against, which replays the same pile-up in a fresh process.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace contact_journal {

using namespace engine;
using namespace engine::physics;

struct Journal {
    std::vector<std::string> lines;
};

// Writes its object's callbacks into the world's journal.
struct JournalWriter : Component, ContactReceiver {
    void OnTriggerEnter(Collider& other) override { note("trigger", other.gameObject()); }
    void OnCollisionEnter(const Collision& c) override {
        if (c.gameObject) note("enter", *c.gameObject);
    }
    void OnCollisionExit(const Collision& c) override {
        if (c.gameObject) note("exit", *c.gameObject);
    }

private:
    void note(const char* what, const GameObject& other) {
        world().state<Journal>().lines.push_back(std::to_string(world().time().frameCount) + " " +
                                                 gameObject().name() + " " + what + " " +
                                                 other.name());
    }
};

// Runs the pile-up in a world of its own and returns the journal, ending with the last box's pose.
inline std::vector<std::string> runPileUp(std::uint64_t seed = 5) {
    World world(seed);
    world.addSystem<PhysicsWorld>();
    GameObject& floor = world.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addConfiguredComponent<BoxCollider>([](BoxCollider& b) { b.size = {40, 1, 40}; });
    floor.addComponent<JournalWriter>();
    GameObject& gate = world.createObject("Gate");
    gate.transform().setPosition({0, 1.5f, 0});
    gate.addConfiguredComponent<BoxCollider>([](BoxCollider& b) {
        b.size = {40, 0.5f, 40};
        b.isTrigger = true;
    });
    gate.addComponent<JournalWriter>();
    Transform* last = nullptr;
    for (int i = 0; i < 8; ++i) {
        GameObject& box = world.createObject("Box" + std::to_string(i));
        // Same height, so boxes meet the gate and the floor in the same steps; the seed tilts them.
        box.transform().setPosition({(i - 3.5f) * 0.9f, 3.0f, world.random().range(-0.2f, 0.2f)});
        box.transform().setRotation(math::fromEuler(world.random().range(-30.0f, 30.0f), 0,
                                                    world.random().range(-30.0f, 30.0f)));
        box.addConfiguredComponent<BoxCollider>([](BoxCollider& b) { b.size = Vec3{1}; });
        box.addComponent<Rigidbody>();
        box.addComponent<JournalWriter>();
        last = &box.transform();
    }
    for (int frame = 0; frame < 150; ++frame) world.step(0.02f);

    std::vector<std::string> lines = world.state<Journal>().lines;
    const Vec3 p = last->position();
    char bits[64];
    std::uint32_t words[3];
    std::memcpy(words, &p.x, sizeof words);
    std::snprintf(bits, sizeof bits, "pose %08x %08x %08x", words[0], words[1], words[2]);
    lines.push_back(bits);
    return lines;
}

}  // namespace contact_journal
