#pragma once
// What happens outside the input system but belongs to a run's record: a UI button pressed for
// the player (the autoplay and headless pressers), and the window's focus and the app's pause.
// The pressers press through pressForPlayer, so a recording holds the press as a "click" entry;
// a script or a replay hands its click, focus and pause entries to carryOutScriptAction.
#include <string_view>

#include "engine/core/world.h"
#include "engine/input/input_script.h"

namespace app {

// Clicks the button on the active object of that name, as the player would, and notes the press
// in the input system's record. False when no such button is there.
bool pressForPlayer(engine::World& world, std::string_view objectName);

// A script's click (the button on the active object of that name), focus or pause entry.
void carryOutScriptAction(engine::World& world, const engine::input::ScriptedAction& action);

}  // namespace app
