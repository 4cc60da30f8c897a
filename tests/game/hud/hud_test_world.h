/*
 * Provides what the HUD tests share: a world advanced by chosen frame times, helpers that add a
 * pool or a main camera to it, and short access to a text's components. The world owns the objects
 * made here, so the returned references must not outlive it.
 */
#pragma once
// A headless world for the HUD tests: stepped with chosen frame times, with a stand-in font.
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/text_mesh.h"
#include "game/hud/floating_billboard_text.h"
#include "game/hud/movement_text_pool.h"

namespace hud_test {

inline engine::render::FontRef TestFont() {
    auto font = std::make_shared<engine::render::Font>();
    font->name = "TestFont";
    return font;
}

struct HudWorld {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>(7);

    void Frame(float seconds) { world->step(seconds); }
    void Frames(int count, float seconds) {
        for (int i = 0; i < count; ++i) Frame(seconds);
    }

    game::MovementTextPool& AddPool(const char* name = "Pool") {
        return world->createObject(name).addComponent<game::MovementTextPool>();
    }

    // May be called when texts are already running. The tag is set before the camera component is
    // added.
    engine::render::Camera& AddMainCamera(engine::Vec3 position) {
        engine::GameObject& o = world->createObject("Main Camera");
        o.setTag("MainCamera");
        o.transform().setPosition(position);
        return o.addComponent<engine::render::Camera>();
    }
};

// The object must carry a TextMesh, as the pool's texts do, because the pointer is dereferenced
// without a check.
inline engine::render::TextMesh& TextOf(engine::GameObject& go) {
    return *go.getComponent<engine::render::TextMesh>();
}
inline game::FloatingBillboardText& FloatingOf(engine::GameObject& go) {
    return *go.getComponent<game::FloatingBillboardText>();
}

}  // namespace hud_test
