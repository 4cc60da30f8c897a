#pragma once
// One level of the catalogue: its number, the points that complete it, the points one earning
// tick pays while it is current and the character's walking speed (metres per second).
#include <cstdint>

namespace game {

struct LevelData {
    std::int32_t levelNumber = 1;
    std::int32_t requiredPoints = 0;
    std::int32_t score = 0;
    std::int32_t speed = 0;
};

// The lowest values the level editor accepts; authored data below them is raised to them.
// Records built by code may still hold smaller values.
inline constexpr LevelData kLevelDataMinimums{
    .levelNumber = 1, .requiredPoints = 0, .score = 0, .speed = 5};

}  // namespace game
