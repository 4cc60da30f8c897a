#pragma once
// The game scene: the course, the player character, the camera rig and the progress manager.
#include <filesystem>
#include <memory>

#include "content/course.h"
#include "engine/core/world.h"
#include "game/progression/level_database.h"

namespace content {

// Loads content/levels.json; nullptr (with the loader's errors logged) when it cannot be used.
std::shared_ptr<const game::LevelDatabase> loadLevelCatalogue(
    const std::filesystem::path& contentDir);

// The course of content/course.json; an empty layout (after the loader's errors) when it cannot
// be used, so the game still starts.
CourseLayout loadCourseLayout(const std::filesystem::path& contentDir);

// The designer data a game scene is built from, read once per run: every load of the scene
// reuses it.
struct GameContent {
    std::shared_ptr<const game::LevelDatabase> levels;  // null when the catalogue cannot be used
    std::shared_ptr<const CourseLayout> course;
};
GameContent loadGameContent(const std::filesystem::path& contentDir);

engine::SceneDef gameScene(GameContent content);
engine::SceneDef gameScene(const std::filesystem::path& contentDir);

}  // namespace content
