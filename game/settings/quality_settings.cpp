/*
 * Copies the low-end choice into the renderer and the frame-rate target once, at start, so
 * lowEndMode must be set before then.
 */
#include "game/settings/quality_settings.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "game/settings/comfort_settings.h"

namespace game {

void QualitySettings::Start() {
    auto* renderer = world().system<engine::render::RenderSystem>();
    // Without a render system the frame cap below still applies.
    if (renderer) {
        renderer->quality.sceneResolution = lowEndMode ? LowEndSceneResolution : 1.0f;
        renderer->quality.shadows = !lowEndMode;
    }
    if (!lowEndMode) return;
    world().time().targetFrameRate = ComfortSettings::LowEndFrameRate;
    engine::log::info("Low-end mode: the 3D scene at half resolution, no shadows, 30 frames a "
                      "second");
}

}  // namespace game
