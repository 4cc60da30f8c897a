// Physics costs that matter every frame: one character-controller move among a few hundred boxes,
// and one fixed step of an eleven-bone capsule ragdoll.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace {

using namespace engine;
using namespace engine::physics;

// The game's numbers for the character's capsule and its rig's bones.
constexpr int kPlayerLayer = 8;
constexpr int kRagdollLayer = 10;

void addBox(World& world, Vec3 position, Vec3 size) {
    GameObject& o = world.createObject("Box");
    o.transform().setPosition(position);
    o.addConfiguredComponent<BoxCollider>([&](BoxCollider& b) { b.size = size; });
}

CharacterController& addController(World& world, Vec3 feet) {
    GameObject& o = world.createObject("Player");
    o.setLayer(kPlayerLayer);
    o.transform().setPosition(feet);
    return o.addConfiguredComponent<CharacterController>([](CharacterController& c) {
        c.height = 1.8f;
        c.radius = 0.28f;
        c.center = Vec3{0, 0.93f, 0};
    });
}

void BM_ControllerMoveAmongBoxes(benchmark::State& state) {
    World world;
    world.addSystem<PhysicsWorld>();
    addBox(world, Vec3{0, -0.5f, 0}, Vec3{200, 1, 200});
    // 20 x 15 crates around a free lane along x at z = 0, a wall at the lane's end.
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 15; ++j)
            addBox(world, Vec3{-15.0f + 1.5f * i, 0.4f, (j < 7 ? -12.0f : 2.0f) + 1.5f * (j % 8)},
                   Vec3{0.8f});
    addBox(world, Vec3{1.5f, 1, 0}, Vec3{0.5f, 2, 3});
    CharacterController& cc = addController(world, Vec3{0, 0, 0});
    world.step(0.02f);
    int frame = 0;
    for (auto _ : state) {
        // Walk into the wall and back, sliding and touching the ground every move.
        const float dir = (frame++ / 40) % 2 == 0 ? 1.0f : -1.0f;
        benchmark::DoNotOptimize(cc.move(Vec3{0.1f * dir, -0.04f, 0.02f * dir}));
    }
    state.counters["boxes"] = 302;
}
BENCHMARK(BM_ControllerMoveAmongBoxes);

struct Ragdoll {
    std::vector<GameObject*> bones;
    std::vector<Vec3> restPositions;
};

// Hips, spine, head, and upper and lower arms and legs: eleven capsule bones.
Ragdoll addRagdoll(World& world, Vec3 at) {
    struct BoneDef {
        const char* name;
        int parent;
        Vec3 offset;  // from the parent bone
        float length, radius;
        Vec3 along;  // bone direction
    };
    const BoneDef defs[] = {
        {"Hips", -1, Vec3{0, 1.0f, 0}, 0.25f, 0.14f, Vec3{0, 1, 0}},
        {"Spine", 0, Vec3{0, 0.2f, 0}, 0.45f, 0.14f, Vec3{0, 1, 0}},
        {"Head", 1, Vec3{0, 0.55f, 0}, 0.25f, 0.11f, Vec3{0, 1, 0}},
        {"UpperArm.L", 1, Vec3{-0.2f, 0.45f, 0}, 0.3f, 0.06f, Vec3{-1, 0, 0}},
        {"LowerArm.L", 3, Vec3{-0.3f, 0, 0}, 0.28f, 0.05f, Vec3{-1, 0, 0}},
        {"UpperArm.R", 1, Vec3{0.2f, 0.45f, 0}, 0.3f, 0.06f, Vec3{1, 0, 0}},
        {"LowerArm.R", 5, Vec3{0.3f, 0, 0}, 0.28f, 0.05f, Vec3{1, 0, 0}},
        {"UpperLeg.L", 0, Vec3{-0.1f, -0.05f, 0}, 0.42f, 0.08f, Vec3{0, -1, 0}},
        {"LowerLeg.L", 7, Vec3{0, -0.45f, 0}, 0.42f, 0.07f, Vec3{0, -1, 0}},
        {"UpperLeg.R", 0, Vec3{0.1f, -0.05f, 0}, 0.42f, 0.08f, Vec3{0, -1, 0}},
        {"LowerLeg.R", 9, Vec3{0, -0.45f, 0}, 0.42f, 0.07f, Vec3{0, -1, 0}},
    };
    Ragdoll rig;
    GameObject& root = world.createObject("Character");
    root.transform().setPosition(at);
    for (const BoneDef& d : defs) {
        GameObject& bone = world.createObject(d.name);
        bone.setLayer(kRagdollLayer);
        Transform& parent = d.parent < 0 ? root.transform() : rig.bones[d.parent]->transform();
        bone.transform().setParent(&parent, false);
        bone.transform().setLocalPosition(d.offset);
        const int axis = d.along.x != 0 ? 0 : 1;
        bone.addConfiguredComponent<CapsuleCollider>([&](CapsuleCollider& c) {
            c.radius = d.radius;
            c.height = d.length;
            c.direction = axis;
            c.center = d.along * (d.length * 0.5f);
        });
        Rigidbody& body = bone.addComponent<Rigidbody>();
        body.mass = 5;
        if (d.parent >= 0) {
            Rigidbody* parentBody = rig.bones[d.parent]->getComponent<Rigidbody>();
            bone.addConfiguredComponent<CharacterJoint>([&](CharacterJoint& j) {
                j.connectedBody = parentBody;
                j.axis = d.along;
                j.swingAxis = axis == 0 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
            });
        }
        rig.bones.push_back(&bone);
        rig.restPositions.push_back(bone.transform().position());
    }
    return rig;
}

void BM_RagdollStep(benchmark::State& state) {
    World world;
    PhysicsWorld& physics = world.addSystem<PhysicsWorld>();
    addBox(world, Vec3{0, -0.5f, 0}, Vec3{50, 1, 50});
    Ragdoll rig = addRagdoll(world, Vec3{0, 0.2f, 0});
    int steps = 0;
    for (auto _ : state) {
        if (++steps % 75 == 0) {
            // Stand it up again before it settles and sleeps, so every step simulates.
            state.PauseTiming();
            for (std::size_t i = 0; i < rig.bones.size(); ++i) {
                rig.bones[i]->transform().setPosition(rig.restPositions[i]);
                rig.bones[i]->transform().setRotation(Quat{1, 0, 0, 0});
                rig.bones[i]->getComponent<Rigidbody>()->setVelocity(Vec3{0});
            }
            state.ResumeTiming();
        }
        physics.fixedStep(world, 0.02f);
    }
    state.counters["bones"] = static_cast<double>(rig.bones.size());
    state.counters["joints"] = static_cast<double>(physics.jointCount());
}
BENCHMARK(BM_RagdollStep);

// The fixed step of a course of a few hundred static colliders with one controller standing on it:
// the price of keeping static colliders in step with their transforms.
void BM_StaticCourseStep(benchmark::State& state) {
    World world;
    PhysicsWorld& physics = world.addSystem<PhysicsWorld>();
    addBox(world, Vec3{0, -0.5f, 0}, Vec3{200, 1, 200});
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 15; ++j)
            addBox(world, Vec3{-15.0f + 1.5f * i, 0.4f, 2.0f + 1.5f * j}, Vec3{0.8f});
    CharacterController& cc = addController(world, Vec3{0, 0, -3});
    cc.move(Vec3{0, -0.04f, 0});
    for (auto _ : state) physics.fixedStep(world, 0.02f);
    state.counters["colliders"] = static_cast<double>(physics.colliderCount());
}
BENCHMARK(BM_StaticCourseStep);

}  // namespace
