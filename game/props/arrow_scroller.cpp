/*
 * Start looks up the renderer once and launches an endless routine that advances the offset every
 * frame, even when there is no renderer.
 */
#include "game/props/arrow_scroller.h"

#include "engine/core/world.h"

namespace game {

void ArrowScroller::Start() {
    rend = getComponent<engine::render::MeshRenderer>();
    startRoutine(ScrollTexture());
}

engine::Routine ArrowScroller::ScrollTexture() {
    while (true) {
        offsetX -= speed * world().time().deltaTime;
        if (rend) rend->ownMaterial().setTextureOffset(TextureProperty, {offsetX, 0});
        co_await engine::NextFrame{};
    }
}

}  // namespace game
