// Frame cost of the game scene as the executable runs it: the course, the character under the
// autoplay driver, the HUD canvas with its floating texts, every system in its order; with the
// null renderer (headless runs) and with the GL renderer on an offscreen 1280x720 surface
// (Mesa's software rasteriser where there is no GPU). The world is built and warmed up untimed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/display.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 120;  // the character is under way and texts are floating

struct GameRun {
    explicit GameRun(bool gl) {
        engine::log::setStderrEnabled(false);
        options.headless = true;
        options.autoplay = true;
        options.contentDir = PACERUN_CONTENT_DIR;
        if (gl) options.screenshot = "unused.png";  // asks for the offscreen GL surface
        std::string error;
        display = app::openDisplay(options, error);
        if (gl && !display.draws()) return;
        world = std::make_unique<engine::World>(options.seed);
        app::prepareWorld(*world, options, display);
        for (int i = 0; i < kWarmUpFrames; ++i) world->step(kFrameSeconds);
    }
    ~GameRun() { world.reset(); }  // before the display: the renderer needs its context

    app::RunOptions options;
    app::Display display;
    std::unique_ptr<engine::World> world;
};

// A GL run without a world found no offscreen surface: the benchmark is skipped, saying so.
bool skippedWithoutGl(const GameRun& run, benchmark::State& state) {
    if (run.world) return false;
    state.SkipWithError("no offscreen OpenGL ES 3 surface");
    return true;
}

void BM_GameFrameNullRenderer(benchmark::State& state) {
    GameRun run(false);
    for (auto _ : state) run.world->step(kFrameSeconds);
}
BENCHMARK(BM_GameFrameNullRenderer)->Unit(benchmark::kMicrosecond);

// A presented frame, as in a window.
void BM_GameFrameGlOffscreen(benchmark::State& state) {
    GameRun run(true);
    if (skippedWithoutGl(run, state)) return;
    for (auto _ : state) run.world->step(kFrameSeconds);
}
BENCHMARK(BM_GameFrameGlOffscreen)->Unit(benchmark::kMicrosecond);

// Drawing alone, waited for through the read-back (what a screenshot costs).
void BM_GameDrawAndReadBackGl(benchmark::State& state) {
    GameRun run(true);
    if (skippedWithoutGl(run, state)) return;
    auto& renderer = *run.world->system<engine::render::RenderSystem>();
    for (auto _ : state) benchmark::DoNotOptimize(renderer.capture(*run.world));
}
BENCHMARK(BM_GameDrawAndReadBackGl)->Unit(benchmark::kMicrosecond);

}  // namespace
