#include "app/engine_setup.h"

#include "app/ads_panel_presser.h"
#include "app/autoplay.h"
#include "app/front_end_presser.h"
#include "app/platform_actions.h"
#include "app/scripted_pause.h"
#include "content/layers.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/sdl/sdl_audio.h"
#include "engine/platform/sdl/sdl_events.h"
#include "engine/render/render_system.h"
#include "engine/render/ui_drawing.h"
#include "engine/ui/event_system.h"
#include "engine/ui/navigation.h"

namespace app {
namespace {

namespace physics = engine::physics;

// Blob shadows land on the course's ground, its static pieces and its props, so a character on a
// crate shadows the crate. A crate's own probe starts just inside its base, and a ray that starts
// inside a collider does not hit it, so the crate's shadow falls on what is below it.
engine::render::GroundProbe groundProbe(const physics::PhysicsWorld& physicsWorld) {
    const physics::LayerMask ground = physics::layerBit(physics::Layers::Default) |
                                      physics::layerBit(content::GameLayers::Ground) |
                                      physics::layerBit(content::GameLayers::Props);
    return [&physicsWorld, ground](engine::Vec3 from, engine::Vec3& point, engine::Vec3& normal) {
        physics::RaycastHit hit;
        if (!physicsWorld.raycast(from, {0, -1, 0}, 50.0f, ground, &hit,
                                  physics::QueryTriggerInteraction::Ignore))
            return false;
        point = hit.point;
        normal = hit.normal;
        return true;
    };
}

}  // namespace

void installSystems(engine::World& world, const RunOptions& options,
                    const content::CourseLayout& course, Display& display) {
    const engine::Vec2 screen{static_cast<float>(options.width),
                              static_cast<float>(options.height)};
    // A replay brings its own devices, presses and pauses: none of the stand-ins runs.
    const bool replay = options.replay.has_value();
    if (display.kind == DisplayKind::Window)
        world.addSystem<engine::platform::SdlEvents>(display.window->handle()).playbackOnly =
            replay;
    if (!options.pauses.empty()) world.addSystem<ScriptedPause>(options.pauses);
    if (options.autoplay) {
        world.addSystem<FrontEndPresser>();
        world.addSystem<AutoplayDriver>(course.autoplayRoute, course.autoplayJumpAt);
    }
    // Nobody at the screen: the ads panel is pressed for the player.
    if (!replay && (options.autoplay || display.kind != DisplayKind::Window))
        world.addSystem<AdsPanelPresser>(options.autoplay);
    world.addSystem<engine::ui::EventSystem>();
    world.addSystem<engine::ui::Navigation>();
    auto& input = world.addSystem<engine::input::InputSystem>();
    input.setActionHandler([&world](const engine::input::ScriptedAction& action) {
        carryOutScriptAction(world, action);
    });
    // The UI lays out against this size; the event pump keeps it in step with a window.
    input.setScreenSize(display.window && !replay ? display.window->size() : screen);
    auto& physicsWorld = world.addSystem<physics::PhysicsWorld>();
    auto& audio = world.addSystem<engine::audio::AudioSystem>();
    if (display.kind == DisplayKind::Window)
        audio.setDevice(engine::platform::makeSdlAudioDevice(false));

    auto& renderer = world.addSystem<engine::render::RenderSystem>(std::move(display.backend));
    if (display.window)
        renderer.setSurface(display.window->surface());
    else
        renderer.setScreenSize(screen);
    renderer.setGroundProbe(groundProbe(physicsWorld));
    engine::render::enableUiDrawing(renderer);
}

}  // namespace app
