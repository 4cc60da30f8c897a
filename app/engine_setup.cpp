#include "app/engine_setup.h"

#include "app/autoplay.h"
#include "engine/audio/audio_system.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_system.h"
#include "engine/ui/event_system.h"

namespace app {

void installSystems(engine::World& world, const RunOptions& options, const content::CourseLayout& course) {
    if (options.autoplay) world.addSystem<AutoplayDriver>(course.autoplayRoute, course.autoplayJumpAt);
    world.addSystem<engine::ui::EventSystem>();
    world.addSystem<engine::input::InputSystem>();
    world.addSystem<engine::physics::PhysicsWorld>();
    world.addSystem<engine::audio::AudioSystem>();
    world.addSystem<engine::render::RenderSystem>();
}

}  // namespace app
