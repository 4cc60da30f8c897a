#pragma once
// The scenes in front of the game, in build order: the splash (0), the mode choice (1) and the
// main menu (2); the game scene (content/game_scene.h) follows as 3. Each ends in a loading bar
// that hands over to the scene with the next build index.
#include <memory>

#include "content/menu_settings.h"
#include "engine/core/world.h"

namespace content {

// The splash: the title and a loading bar that starts by itself. The run's lasting ad and
// analytics services are made here when the run starts with it.
engine::SceneDef splashScene();
// Three mode buttons; a choice stores the mode, asks for the pre-game interstitial and loads on.
engine::SceneDef modeChoiceScene();
// The sound switch, the three page links, the coin total, the daily reward panel and the start
// button.
engine::SceneDef mainMenuScene(std::shared_ptr<const MenuSettings> settings);

}  // namespace content
