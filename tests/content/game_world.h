#pragma once
// The executable's headless systems in its order, then the game scene with the in-memory store,
// on a screen of the given size; stepped at a fixed frame rate.
#include <functional>

#include "content/game_scene.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_system.h"
#include "engine/ui/event_system.h"

namespace contenttest {

struct GameWorld {
    // `prepare` runs on the world before the scene is built (stored settings, for one).
    explicit GameWorld(engine::Vec2 screen = {1280, 720},
                       const std::function<void(engine::World&)>& prepare = {}) {
        if (prepare) prepare(world);
        world.addSystem<engine::ui::EventSystem>();
        input = &world.addSystem<engine::input::InputSystem>();
        input->setScreenSize(screen);
        world.addSystem<engine::physics::PhysicsWorld>();
        world.addSystem<engine::audio::AudioSystem>();
        world.addSystem<engine::render::RenderSystem>();
        world.setBuildList({content::gameScene(PACERUN_CONTENT_DIR)});
        world.loadSceneNow(0);
        frames(1);
        player = world.findWithTag("Player");
    }

    void frames(int count, float frameSeconds = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) world.step(frameSeconds);
    }
    engine::Vec3 position() const { return player->transform().position(); }

    engine::World world{5};
    engine::input::InputSystem* input = nullptr;
    engine::GameObject* player = nullptr;
};

}  // namespace contenttest
