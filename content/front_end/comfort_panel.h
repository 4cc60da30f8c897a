#pragma once
// The main menu's SETTINGS button and the comfort settings panel it opens over the menu.
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace content {

// The button at the top left beside the sound switch, the panel (hidden), and their ComfortMenu.
void buildComfortPanel(engine::World& world, engine::GameObject& canvas);

}  // namespace content
