// Frame cost of a simple course-like scene: a textured ground, 100 boxes, five shadow casters,
// ten 3D texts, a deforming ground patch and a small HUD; with the null renderer and with GL
// offscreen at 1280x720 (Mesa's software rasteriser where there is no GPU).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"
#include "engine/render/ui_drawing.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace {

using namespace engine;
using namespace engine::render;

// Sinks a patch a little further every frame, as a dented ground does.
struct Wobble : Component {
    // Not owned, and null until buildScene sets it right after adding the component; Update
    // dereferences it without a check, so it has to be set before the first world step.
    MeshRenderer* renderer = nullptr;
    // Advances by a fixed 0.016 per Update whatever step length the world is given, so the same
    // number of frames gives the same shape.
    float t = 0;
    void Update() override {
        t += 0.016f;
        Mesh& mesh = renderer->ownMesh();
        // The height is set from t and x, not added to the last one, so it stays within -0.1 to
        // 0.1 however many iterations run. Vertices with the same x move together as one wave.
        for (Vec3& v : mesh.vertices) v.y = 0.1f * std::sin(t + v.x);
        // The heights have just changed, so the old normals would light the previous shape.
        mesh.recalculateNormals();
    }
};

// Shared by every benchmark here, which adds its RenderSystem first and calls this once outside
// the timed loop, so loading is not measured.
void buildScene(World& world) {
    world.loadSceneNow(
        {"bench", [](World& w) {
             GameObject& cam = w.createObject("Main Camera");
             cam.setTag("MainCamera");
             cam.addComponent<Camera>();
             cam.transform().setPosition({0, 4, -8});
             cam.transform().setEulerAngles({20, 0, 0});

             GameObject& ground = w.createObject("ground");
             auto& g = ground.addComponent<MeshRenderer>();
             g.mesh = Mesh::grid(1, 1, 80, 80);
             g.material = Material::make({1, 1, 1, 1}, Texture::checker());
             g.material->textureScale = {20, 20};

             // One mesh and one material serve all 100 boxes; changing either through one box
             // would change them all.
             const MeshRef box = Mesh::box();
             const MaterialRef orange = Material::make({1, 0.5f, 0.1f, 1});
             for (int i = 0; i < 100; ++i) {
                 GameObject& o = w.createObject("box");
                 // Ten columns 2 apart and ten rows 3 apart: i = 37 gives x = (7 - 5) * 2 = 4 and
                 // z = 3 * 3 = 9.
                 o.transform().setPosition({(i % 10 - 5) * 2.0f, 0.5f, (i / 10) * 3.0f});
                 auto& r = o.addComponent<MeshRenderer>();
                 r.mesh = box;
                 r.material = orange;
                 // Only the first five boxes of the row at z = 0 cast, x = -10 to -2.
                 r.castShadow = i < 5;
             }
             for (int i = 0; i < 10; ++i) {
                 GameObject& o = w.createObject("text");
                 o.transform().setPosition({(i - 5) * 1.5f, 2.5f, 4});
                 auto& t = o.addComponent<TextMesh>();
                 t.text = "+" + std::to_string(i * 25);
                 t.fontSize = 2.5f;
             }
             GameObject& patch = w.createObject("patch");
             patch.transform().setPosition({0, 0.01f, 2});
             auto& p = patch.addComponent<MeshRenderer>();
             p.mesh = Mesh::grid(32, 32, 4, 4);
             // Wobble rewrites these vertices on every step.
             p.mesh->dynamic = true;
             p.material = Material::make({0.4f, 0.8f, 0.4f, 1});
             patch.addComponent<Wobble>().renderer = &p;

             GameObject& canvas = w.createObject("HUD");
             canvas.addComponent<ui::Canvas>();
             GameObject& bar = w.createObject("bar");
             bar.transform().setParent(&canvas.transform(), false);
             bar.addComponent<ui::RectTransform>().set({0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -40},
                                                       {600, 40});
             auto& fill = bar.addComponent<ui::Image>();
             fill.type = ui::ImageType::Filled;
             fill.fillAmount = 0.6f;
             GameObject& label = w.createObject("level");
             label.transform().setParent(&canvas.transform(), false);
             label.addComponent<ui::RectTransform>().set({0, 1}, {0, 1}, {0, 1}, {40, -40},
                                                         {400, 80});
             auto& text = label.addComponent<ui::Text>();
             text.text = "Level 12   750/2K";
             text.fontSize = 48;
         }});
}

// UI drawing is not enabled here, unlike in the other benchmarks, so compare the figures with that
// in mind.
void BM_FrameNullRenderer(benchmark::State& state) {
    log::setStderrEnabled(false);
    World world;
    world.addSystem<RenderSystem>();
    buildScene(world);
    for (auto _ : state) world.step(1.0f / 60);
}
BENCHMARK(BM_FrameNullRenderer)->Unit(benchmark::kMicrosecond);

void BM_GatherDrawList(benchmark::State& state) {
    log::setStderrEnabled(false);
    World world;
    auto& renderer = world.addSystem<RenderSystem>();
    enableUiDrawing(renderer);
    buildScene(world);
    // The world is not stepped between iterations, so Wobble stays still and the same scene is
    // gathered each time; DoNotOptimize keeps the unused result from being discarded.
    for (auto _ : state) benchmark::DoNotOptimize(renderer.collect(world));
}
BENCHMARK(BM_GatherDrawList)->Unit(benchmark::kMicrosecond);

std::unique_ptr<platform::SdlWindow>& window() {
    // Opened on the first call and kept for the whole process, so both GL benchmarks and their
    // repeated runs share one window. A failed open is kept too and not retried.
    static auto w = platform::SdlWindow::open(
        {1280, 720, "render bench", platform::WindowMode::Offscreen, false});
    return w;
}

// The scene drawn with GL on the offscreen window; null (and the benchmark skipped) without one.
RenderSystem* buildGlScene(World& world, benchmark::State& state) {
    if (!window()) {
        // SkipWithError does not leave the benchmark function, so callers must return on null
        // before their timing loop.
        state.SkipWithError("no offscreen GL surface");
        return nullptr;
    }
    auto& renderer = world.addSystem<RenderSystem>(gl::GlBackend::create());
    renderer.setSurface(window()->surface());
    enableUiDrawing(renderer);
    buildScene(world);
    // The world owns the renderer, so the pointer is good only while that world lives.
    return &renderer;
}

// One whole frame: update, gather, draw and present.
void BM_FrameGlOffscreen1280x720(benchmark::State& state) {
    log::setStderrEnabled(false);
    World world;
    if (!buildGlScene(world, state)) return;
    for (auto _ : state) world.step(1.0f / 60);
}
BENCHMARK(BM_FrameGlOffscreen1280x720)->Unit(benchmark::kMillisecond);

// Drawing and reading the picture back, which waits for the rasteriser to finish.
void BM_CaptureGlOffscreen1280x720(benchmark::State& state) {
    log::setStderrEnabled(false);
    World world;
    RenderSystem* renderer = buildGlScene(world, state);
    if (!renderer) return;
    // Without a step in the loop, this times the capture alone, with no component updates.
    for (auto _ : state) benchmark::DoNotOptimize(renderer->capture(world));
}
BENCHMARK(BM_CaptureGlOffscreen1280x720)->Unit(benchmark::kMillisecond);

}  // namespace
