// The progress manager's award on the main thread: AddPoints adds the points, advances the level
// when its requirement is met, and saves level, points and speed with a flush, which hands them
// to the store's writing thread (the commit happens there). Each award is timed on its own; the
// counters give the median and the 99th percentile in microseconds over all awards of the run (the
// per-iteration time is their mean). The awards follow the designer's level catalogue, each worth
// the current level's score; levels_gained counts the awards that also advanced a level. The store
// lives in a fresh folder under the temporary directory (set TMPDIR to measure another disk); its
// background thread checkpoints while the awards go on, as in the game.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/percentile.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/sqlite_store.h"
#include "game/knockout/player_hurdle_explosion_ragdoll.h"
#include "game/player/third_person_controller.h"
#include "game/progression/game_manager.h"
#include "game/progression/level_database.h"
#include "tests/support/foreign_write_lock.h"
#include "tests/support/temp_dir.h"

namespace {

// The manager with the level catalogue and a start point, and the player it finds for the level
// speed: the knock-out component and the motor with its camera target.
game::GameManager* buildScene(engine::World& world,
                              std::shared_ptr<const game::LevelDatabase> catalogue) {
    game::GameManager* manager = nullptr;
    world.loadSceneNow({"progress", [&](engine::World& w) {
                            auto& start = w.createObject("StartPoint");
                            auto& managerObject = w.createObject("GameManager");
                            manager = &managerObject.addComponent<game::GameManager>();
                            manager->levelDatabase = catalogue;
                            manager->startPoint = &start.transform();
                            auto& player = w.createObject("Player");
                            player.setTag("Player");
                            player.addComponent<game::PlayerHurdleExplosionRagdoll>();
                            auto& target = w.createObject("PlayerCameraRoot");
                            target.transform().setParent(&player.transform(), false);
                            player.addComponent<Pacekit::ThirdPersonController>().CameraTarget =
                                &target;
                        }});
    world.step(1.0f / 60.0f);  // Start: the first level, the player placed and given its speed
    return manager;
}

// The progress manager on the shipped catalogue over a SQLite store in a fresh folder; nullptr
// once the reason it could not be built was handed to the benchmark.
struct AwardScene {
    explicit AwardScene(const char* folderName) : folder(folderName) {}
    pacerun_test::TempDir folder;
    engine::World world;
    game::GameManager* manager = nullptr;
};

std::unique_ptr<AwardScene> openAwardScene(benchmark::State& state, const char* folderName) {
    auto catalogue = game::LevelDatabase::LoadFromFile(std::filesystem::path(PACERUN_CONTENT_DIR) /
                                                       "levels.json");
    if (!catalogue) {
        state.SkipWithError("levels.json did not load");
        return nullptr;
    }
    auto scene = std::make_unique<AwardScene>(folderName);
    scene->world.setStore(engine::SqliteStore::open(scene->folder.path()));
    if (dynamic_cast<engine::SqliteStore*>(&scene->world.store()) == nullptr) {
        state.SkipWithError("no SQLite store in the temporary folder");
        return nullptr;
    }
    scene->manager = buildScene(scene->world,
                                std::make_shared<const game::LevelDatabase>(std::move(*catalogue)));
    return scene;
}

void BM_GameManagerAddPoints(benchmark::State& state) {
    engine::log::setStderrEnabled(false);  // level-ups log a line each
    const auto scene = openAwardScene(state, "pacerun-progress-bench");
    if (!scene) return;
    game::GameManager* manager = scene->manager;
    const int startLevel = manager->CurrentLevelNumber();

    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const std::int32_t amount = manager->CurrentLevelScore();
        const auto begin = std::chrono::steady_clock::now();
        manager->AddPoints(amount);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        state.SetIterationTime(took.count());
        micros.push_back(took.count() * 1e6);
    }
    state.counters["median_us"] = pacerun_bench::percentile(micros, 0.5);
    state.counters["p99_us"] = pacerun_bench::percentile(micros, 0.99);
    state.counters["levels_gained"] = manager->CurrentLevelNumber() - startLevel;
    engine::log::setStderrEnabled(true);
}
BENCHMARK(BM_GameManagerAddPoints)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(3000);

// One award as the main thread pays for it on a device: AddPoints, which saves the progress and
// flushes the store (a handoff to its writing thread); the flush after it finds nothing left, as
// the end of the frame would. The commits, the sync to storage and the log's checkpoints run on
// the store's own threads.
// First argument: the pause between awards in microseconds (the game's is 200 000): 0 is back to
// back, where the log fills fast enough that its restarts hold a commit back now and then; 1000
// still awards 200 times faster than play; 20 000 (ten times the game's pace, 200 s) lets the
// passive checkpoints keep the log short, as in play. 10 000 awards: about 33 minutes of walking.
// Second argument 1: another program holds a write transaction on store.db all along, so no
// commit can land (the awards stay in memory).
void BM_GameManagerAwardSaveFlush(benchmark::State& state) {
    engine::log::setStderrEnabled(false);
    const auto scene = openAwardScene(state, "pacerun-award-bench");
    if (!scene) return;
    game::GameManager* manager = scene->manager;
    std::optional<pacerun_test::ForeignWriteLock> foreign;
    if (state.range(1) != 0) {
        foreign.emplace(scene->folder / "store.db");
        if (!foreign->held()) {
            state.SkipWithError(("the foreign write lock failed: " + foreign->error()).c_str());
            return;
        }
    }
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    const auto pause = std::chrono::microseconds(state.range(0));
    for (auto _ : state) {
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
        const auto begin = std::chrono::steady_clock::now();
        manager->AddPoints(manager->CurrentLevelScore());
        scene->world.store().flush();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        state.SetIterationTime(took.count());
        micros.push_back(took.count() * 1e6);
    }
    state.counters["p50_us"] = pacerun_bench::percentile(micros, 0.5);
    state.counters["p99_us"] = pacerun_bench::percentile(micros, 0.99);
    state.counters["max_us"] = pacerun_bench::percentile(micros, 1.0);
    state.counters["commits"] = static_cast<double>(scene->world.store().commitCount());
    engine::log::setStderrEnabled(true);
}
BENCHMARK(BM_GameManagerAwardSaveFlush)
    ->Args({0, 0})
    ->Args({1000, 0})
    ->Args({20000, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(10000);
// Under a foreign write lock, 1 000 awards 1 ms apart (a store whose saves wait on the lock takes
// a minute here).
BENCHMARK(BM_GameManagerAwardSaveFlush)
    ->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(1000);

}  // namespace
