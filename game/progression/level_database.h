#pragma once
// The shared level catalogue asset: designer-ordered level records, looked up by number, loaded
// from a JSON file of the form
//   { "levels": [ { "levelNumber": 1, "requiredPoints": 200, "score": 10, "speed": 5 }, ... ] }
// Every entry carries all four fields, each an integer that fits 32 bits.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "game/progression/level_data.h"

namespace game {

class LevelDatabase {
public:
    LevelDatabase() = default;
    explicit LevelDatabase(std::vector<LevelData> levels);

    // The records in the designer's order (no copy).
    const std::vector<LevelData>& Levels() const { return levels; }

    // The first record, in order, whose levelNumber equals the argument; null when none does.
    // No ordering or contiguity is assumed. The pointer stays valid while this database lives.
    const LevelData* GetLevelData(std::int32_t levelNumber) const;

    // Loading never throws. A malformed document, a missing field, a value of the wrong type, an
    // integer outside 32 bits or an unknown field is logged as an error naming the source, the
    // entry and the field, and the load gives nullopt. A value below the editor's minimum
    // (kLevelDataMinimums) is raised to it with a warning.
    static std::optional<LevelDatabase> LoadFromFile(const std::filesystem::path& path);
    static std::optional<LevelDatabase> LoadFromJson(std::string_view json,
                                                     std::string_view sourceName);

private:
    std::vector<LevelData> levels;
};

}  // namespace game
