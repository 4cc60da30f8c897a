// The level catalogue reader on any text: it never crashes, and a catalogue it accepts holds
// records at or above the editor's minimums that lookups find.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/progression/level_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto database = game::LevelDatabase::LoadFromJson(text, "fuzz/levels.json");
    if (!database) return 0;
    for (const game::LevelData& level : database->Levels()) {
        const game::LevelData* found = database->GetLevelData(level.levelNumber);
        if (!found || found->levelNumber != level.levelNumber) std::abort();
        if (level.levelNumber < game::kLevelDataMinimums.levelNumber ||
            level.requiredPoints < game::kLevelDataMinimums.requiredPoints ||
            level.score < game::kLevelDataMinimums.score ||
            level.speed < game::kLevelDataMinimums.speed)
            std::abort();
    }
    return 0;
}
