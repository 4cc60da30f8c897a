// One frame of the game scene as the executable runs it headless: the course, the character with
// its motor, animator, capsule rig and knock-out component, the follow camera, the HUD and the
// progress manager, over the UI event, input, physics, audio and (null) render systems. The
// character walks forward with the gamepad stick held up through the whole run, earning points five
// times a second. The course is walled, so the scene is built afresh (untimed) every few seconds of
// game time to keep the character walking instead of pressing into a wall.
//
// In-memory store: the frame's own cost. SQLite store: with the awards' commits, as on a device.
// With idle objects: the same frame with 500 more objects in the scene that draw, hit and run
// nothing (half of them parented), so the frame's cost can be seen not to grow with them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/display.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/store/sqlite_store.h"
#include "game/player/third_person_controller.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr long kFramesPerWalk = 240;  // 4 s: the start is about 30 m from the north wall
constexpr int kIdleObjects = 500;

// The executable's own headless set-up (systems in its order, without the autoplay driver),
// then the game scene.
std::unique_ptr<engine::World> buildGameWorld(const std::filesystem::path* storeFolder,
                                              int idleObjects) {
    app::RunOptions options;
    options.headless = true;
    options.contentDir = PACERUN_CONTENT_DIR;
    app::Display headless;
    auto world = std::make_unique<engine::World>(options.seed);
    if (storeFolder) world->setStore(engine::SqliteStore::open(*storeFolder));
    app::prepareWorld(*world, options, headless);
    engine::GameObject* parent = nullptr;
    for (int i = 0; i < idleObjects; ++i) {
        engine::GameObject& idle = world->createObject("Idle" + std::to_string(i));
        idle.transform().setPosition({static_cast<float>(i % 25), 0, static_cast<float>(i / 25)});
        if (parent) idle.transform().setParent(&parent->transform(), true);
        parent = i % 2 == 0 ? &idle : nullptr;
    }
    world->step(kFrameSeconds);  // Start, first contacts
    return world;
}

float distanceWalked(const engine::World& world) {
    const auto* motor = world.findObjectOfType<Pacekit::ThirdPersonController>(true);
    return motor ? motor->DistanceWalked() : 0.0f;
}

void runWalkingFrames(benchmark::State& state, bool sqliteStore, int idleObjects = 0) {
    engine::log::setStderrEnabled(false);
    pacerun_test::TempDir folder("pacerun-frame-bench");
    std::unique_ptr<engine::World> world;
    double walked = 0;
    double commits = 0;
    auto tally = [&] {
        if (!world) return;
        walked += distanceWalked(*world);
        commits += static_cast<double>(world->store().commitCount());
    };
    long framesInWalk = 0;
    int walks = 0;
    for (auto _ : state) {
        if (!world || framesInWalk == kFramesPerWalk) {
            state.PauseTiming();
            tally();
            world.reset();  // first: the old progress manager must be gone before the new one wakes
            const std::filesystem::path storeFolder = folder.path() / std::to_string(++walks);
            world = buildGameWorld(sqliteStore ? &storeFolder : nullptr, idleObjects);
            framesInWalk = 0;
            state.ResumeTiming();
        }
        world->system<engine::input::InputSystem>()->gamepadAxis(engine::input::GamepadAxis::LeftY,
                                                                 1.0f);
        world->step(kFrameSeconds);
        ++framesInWalk;
    }
    tally();
    // Proof that the character walked and earned: mean speed and store commits per game second.
    const double simulatedSeconds = static_cast<double>(state.iterations()) * kFrameSeconds;
    state.counters["walk_m_per_s"] = walked / simulatedSeconds;
    state.counters["commits_per_s"] = commits / simulatedSeconds;
    world.reset();
    engine::log::setStderrEnabled(true);
}

void BM_GameFrameWalking(benchmark::State& state) {
    runWalkingFrames(state, false);
}
BENCHMARK(BM_GameFrameWalking)->Unit(benchmark::kMicrosecond);

void BM_GameFrameWalkingWithIdleObjects(benchmark::State& state) {
    runWalkingFrames(state, false, kIdleObjects);
}
BENCHMARK(BM_GameFrameWalkingWithIdleObjects)->Unit(benchmark::kMicrosecond);

void BM_GameFrameWalkingSqliteStore(benchmark::State& state) {
    runWalkingFrames(state, true);
}
BENCHMARK(BM_GameFrameWalkingSqliteStore)->Unit(benchmark::kMicrosecond);

}  // namespace
