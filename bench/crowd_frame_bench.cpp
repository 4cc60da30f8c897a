// The pieces a crowd of wanderers costs each frame, apart from the physics step:
//   BM_AnimatorWalkPose    one animator walking (Walk and Run blended) posing its eleven bones
//   BM_FrameWalkOfACrowd   a frame over N characters of 17 components each, of which one has an
//                          Update and one a LateUpdate (the others are left out of the walks)
//   BM_WorldPoseOfABone    the world position of a bone four levels down, asked again while
//                          nothing moved (kept) and after its root moved (worked out again)
#include <benchmark/benchmark.h>

#include "engine/anim/animator.h"
#include "engine/anim/capsule_rig.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace {

void BM_AnimatorWalkPose(benchmark::State& state) {
    engine::World world;
    engine::GameObject& root = world.createObject("Walker");
    auto& animator = root.addComponent<engine::anim::Animator>();
    animator.rig = engine::anim::buildCapsuleRig(root, {.addBodies = false, .addMeshes = false});
    animator.setFloat("Speed", 3.0f);
    world.step(1.0f / 60.0f);
    for (auto _ : state) {
        animator.evaluate(1.0f / 60.0f);
        benchmark::DoNotOptimize(root.transform().children().front()->localRotation());
    }
}
BENCHMARK(BM_AnimatorWalkPose);

struct Steps : engine::Component {
    float travelled = 0;
    void Update() override { travelled += world().time().deltaTime; }
};
struct Follows : engine::Component {
    float seen = 0;
    void LateUpdate() override { seen += world().time().deltaTime; }
};
struct Still : engine::Component {};  // a renderer, a collider: nothing to do each frame

void BM_FrameWalkOfACrowd(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < state.range(0); ++i) {
        engine::GameObject& character = world.createObject("Character");
        character.addComponent<Steps>();
        character.addComponent<Follows>();
        for (int k = 0; k < 15; ++k) character.addComponent<Still>();
    }
    world.step(1.0f / 60.0f);
    for (auto _ : state) world.step(1.0f / 60.0f);
    state.counters["components"] = static_cast<double>(state.range(0) * 17);
}
BENCHMARK(BM_FrameWalkOfACrowd)->Arg(20)->Arg(200);

void BM_WorldPoseOfABone(benchmark::State& state) {
    engine::World world;
    engine::Transform* t = &world.createObject("Root").transform();
    engine::Transform& root = *t;
    for (int depth = 0; depth < 4; ++depth) {
        engine::Transform& child = world.createObject("Bone").transform();
        child.setParent(t, false);
        child.setLocalPosition({0, 0.3f, 0.1f});
        child.setLocalRotation(engine::math::fromEuler({10, 20, 5}));
        t = &child;
    }
    const bool moveRoot = state.range(0) != 0;
    float x = 0;
    for (auto _ : state) {
        if (moveRoot) root.setLocalPosition({x += 0.01f, 0, 0});
        benchmark::DoNotOptimize(t->position());
    }
    state.SetLabel(moveRoot ? "root moved each time" : "nothing moved");
}
BENCHMARK(BM_WorldPoseOfABone)->Arg(0)->Arg(1);

}  // namespace
