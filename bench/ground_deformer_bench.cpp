// One soft ground patch's deformation tick on an N x N grid (4 x 4 m, the dent's default radius
// 1.5 m): in contact with the dent moving every tick (vertices move, the mesh is updated, normals
// every fifth tick), restoring towards rest, and a patch that stopped short and ticks without
// change; plus the normal recomputation alone, in full and around a dent. Run by hand:
//   build/bench/ground_deformer_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/props/ground_deformer.h"

namespace {

struct Patch {
    explicit Patch(int cells) {
        world.addSystem<engine::physics::PhysicsWorld>();
        world.loadSceneNow({"bench", [](engine::World&) {}});
        engine::GameObject& object = world.createObject("Patch");
        object.addComponent<engine::render::MeshRenderer>().mesh =
            engine::render::Mesh::grid(cells, cells, 4, 4);
        object.addComponent<engine::physics::BoxCollider>().size = {4, 0.3f, 4};
        deformer = &object.addComponent<game::GroundDeformer>();
    }
    engine::World world;
    game::GroundDeformer* deformer = nullptr;
};

void setVertexCounter(benchmark::State& state, const game::GroundDeformer& d) {
    state.counters["vertices"] = static_cast<double>(d.VertexCount());
    state.counters["vertices/s"] = benchmark::Counter(
        static_cast<double>(d.VertexCount()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    // The inverse, the figure to hold against a frame budget (printed as 4.5n: nanoseconds).
    state.counters["s/vertex"] = benchmark::Counter(
        static_cast<double>(d.VertexCount()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The player walks across the patch: the dent's centre moves 2 cm a tick, so the vertices under
// it keep moving.
void BM_TickInContact(benchmark::State& state) {
    Patch patch(static_cast<int>(state.range(0)));
    float x = -1.5f;
    for (auto _ : state) {
        x = x > 1.5f ? -1.5f : x + 0.02f;
        patch.deformer->SetPlayerProximityContact({x, 0, 0.3f});
        patch.deformer->Tick(1.0f / 60);
    }
    setVertexCounter(state, *patch.deformer);
}
// 63 and 127 cells: the 64 x 64 and 128 x 128 vertex grids of pacerun-bench.
BENCHMARK(BM_TickInContact)->Arg(32)->Arg(63)->Arg(64)->Arg(127)->Arg(128);

// Springing back from a full dent, restarted whenever it stops short.
void BM_TickRestoring(benchmark::State& state) {
    Patch patch(static_cast<int>(state.range(0)));
    auto dent = [&] {
        patch.deformer->SetPlayerProximityContact({0, 0, 0});
        for (int i = 0; i < 30; ++i) patch.deformer->Tick(1.0f / 60);
        patch.deformer->ClearPlayerProximityContact();
    };
    dent();
    int ticks = 0;
    for (auto _ : state) {
        patch.deformer->Tick(1.0f / 60);
        if (++ticks == 60) {  // near the end of a spring-back: start over
            state.PauseTiming();
            dent();
            ticks = 0;
            state.ResumeTiming();
        }
    }
    setVertexCounter(state, *patch.deformer);
}
BENCHMARK(BM_TickRestoring)->Arg(63)->Arg(127);

// A patch that stopped short of its rest heights stays registered and ticks without change.
void BM_TickStoppedShort(benchmark::State& state) {
    Patch patch(static_cast<int>(state.range(0)));
    patch.deformer->SetPlayerProximityContact({0, 0, 0});
    for (int i = 0; i < 30; ++i) patch.deformer->Tick(1.0f / 60);
    patch.deformer->ClearPlayerProximityContact();
    for (int i = 0; i < 600; ++i) patch.deformer->Tick(1.0f / 60);
    for (auto _ : state) patch.deformer->Tick(1.0f / 60);
    setVertexCounter(state, *patch.deformer);
}
BENCHMARK(BM_TickStoppedShort)->Arg(64);

void BM_RecalculateNormals(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    auto mesh = engine::render::Mesh::grid(cells, cells, 4, 4);
    for (auto _ : state) {
        mesh->recalculateNormals();
        benchmark::DoNotOptimize(mesh->normals.data());
    }
}
BENCHMARK(BM_RecalculateNormals)->Arg(64);

// The normals around a dent's square of 24 x 24 vertices that moved (what a patch recomputes
// after its vertices moved there only), against the full pass above.
void BM_RecalculateNormalsOfMovedRows(benchmark::State& state) {
    const int cells = static_cast<int>(state.range(0));
    auto mesh = engine::render::Mesh::grid(cells, cells, 4, 4);
    std::vector<engine::render::Mesh::RowSpan> moved(mesh->latticeRows());
    for (std::uint32_t r = 20; r < 44; ++r) moved[r] = {20, 44};
    for (auto _ : state) {
        mesh->recalculateNormals(moved);
        benchmark::DoNotOptimize(mesh->normals.data());
    }
}
BENCHMARK(BM_RecalculateNormalsOfMovedRows)->Arg(64);

}  // namespace
