#pragma once
// The game scene: the course, the player character, the camera rig and the progress manager.
#include <filesystem>
#include <memory>

#include "content/course.h"
#include "engine/core/world.h"
#include "game/progression/level_database.h"

namespace content {

// The designer data a game scene is built from, read once per run: every load of the scene
// reuses it. A file that cannot be used is reported by its loader and the game still starts.
struct GameContent {
    std::shared_ptr<const game::LevelDatabase> levels;  // content/levels.json; null when unusable
    std::shared_ptr<const CourseLayout> course;         // content/course.json; empty when unusable
};
GameContent loadGameContent(const std::filesystem::path& contentDir);

engine::SceneDef gameScene(GameContent content);
engine::SceneDef gameScene(const std::filesystem::path& contentDir);

}  // namespace content
