#include "app/platform_actions.h"

#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"

namespace app {

namespace {

engine::ui::Button* buttonNamed(engine::World& world, std::string_view objectName) {
    engine::GameObject* object = world.find(objectName);
    return object ? object->getComponent<engine::ui::Button>() : nullptr;
}

}  // namespace

bool pressForPlayer(engine::World& world, std::string_view objectName) {
    engine::ui::Button* button = buttonNamed(world, objectName);
    if (!button) return false;
    // The press is recorded before click() runs the button's handlers. Without an input system the
    // click still happens, unrecorded.
    if (auto* input = world.system<engine::input::InputSystem>())
        input->record(engine::input::ScriptedClick{std::string(objectName)});
    button->click();
    return true;
}

void carryOutScriptAction(engine::World& world, const engine::input::ScriptedAction& action) {
    using engine::input::ScriptedAppEvent;
    if (const auto* click = std::get_if<engine::input::ScriptedClick>(&action)) {
        if (engine::ui::Button* button = buttonNamed(world, click->object))
            button->click();
        else
            engine::log::warning("Script: no button on an active object named '" + click->object +
                                 "' to click");
    } else if (const auto* event = std::get_if<ScriptedAppEvent>(&action)) {
        if (event->kind == ScriptedAppEvent::Kind::Focus) {
            world.sendApplicationFocus(event->on);
        } else {
            // Audio is paused or resumed before the world hears of it. A focus change leaves audio
            // alone.
            if (auto* audio = world.system<engine::audio::AudioSystem>())
                audio->setPaused(event->on);
            world.sendApplicationPause(event->on);
        }
    }
}

}  // namespace app
