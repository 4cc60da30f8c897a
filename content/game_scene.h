#pragma once
// The game scene: the course, the player character, the camera rig, the progress manager, the
// advertising and analytics objects, and the canvas with the HUD and the interstitial countdown.
#include <filesystem>
#include <memory>
#include <vector>

#include "content/course.h"
#include "content/menu_settings.h"
#include "engine/core/world.h"
#include "game/progression/level_database.h"

namespace content {

// The designer data a game scene is built from, read once per run: every load of the scene
// reuses it. A file that cannot be used is reported by its loader and listed in `failed`; the
// game still starts without it, and the run says at its end that it played incomplete.
struct GameContent {
    std::shared_ptr<const game::LevelDatabase> levels;  // content/levels.json; null when unusable
    std::shared_ptr<const CourseLayout> course;         // content/course.json; empty when unusable
    std::shared_ptr<const MenuSettings> menu;           // content/menu.json; no pages when unusable
    std::vector<std::filesystem::path> failed;          // the files that could not be used
};
GameContent loadGameContent(const std::filesystem::path& contentDir);

engine::SceneDef gameScene(GameContent content);
// Each load of the scene reads the content as it is then (a live reload may have replaced parts).
engine::SceneDef gameScene(std::shared_ptr<const GameContent> content);
engine::SceneDef gameScene(const std::filesystem::path& contentDir);

}  // namespace content
