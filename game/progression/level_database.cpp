/*
 * Turns a JSON level catalogue into a LevelDatabase and finds records by level number. Both
 * loaders feed a JsonReader, from text or from a file, and then share readCatalogue, which checks
 * the entries one by one. Errors collect in the reader instead of ending the loop, so a single
 * load can report several bad entries before the result is decided.
 */
#include "game/progression/level_database.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>

#include "engine/data/json_reader.h"

namespace game {

namespace {

using engine::data::JsonObject;
using engine::data::JsonReader;

// Entry fields in record order, each with the record member it fills.
struct FieldSpec {
    std::string_view name;
    std::int32_t LevelData::*member;
};
constexpr std::array<FieldSpec, 4> kFields{{
    {"levelNumber", &LevelData::levelNumber},
    {"requiredPoints", &LevelData::requiredPoints},
    {"score", &LevelData::score},
    {"speed", &LevelData::speed},
}};

LevelData readEntry(const JsonObject& entry) {
    // Keep this list in step with kFields: a name added only there would be reported as unknown
    // here.
    entry.allowOnly({"levelNumber", "requiredPoints", "score", "speed"});
    LevelData level;
    for (const FieldSpec& field : kFields) {
        // One member pointer selects the same field in the record and in the minimums, so an
        // authored speed of 3 meets the floor of 5 and becomes 5.
        level.*field.member =
            entry.requireAtLeast(field.name, level.*field.member, kLevelDataMinimums.*field.member);
    }
    return level;
}

// Reads whatever the reader parsed; every problem is logged, then the load succeeds or not.
std::optional<LevelDatabase> readCatalogue(JsonReader& reader) {
    const JsonObject root = reader.root();
    root.allowOnly({"levels"});
    std::vector<LevelData> levels;
    std::map<std::int32_t, std::string> firstEntryOfNumber;
    for (const JsonObject& entry : root.objects("levels", {.numberField = "levelNumber"})) {
        // A count that grew during readEntry marks this entry as bad; skipping it also keeps its
        // number out of the duplicate check.
        const int errorsBefore = reader.errorCount();
        const LevelData level = readEntry(entry);
        if (reader.errorCount() != errorsBefore) continue;
        // emplace leaves an existing key alone, so `first` still names the earliest entry; the
        // duplicate is stored all the same.
        const auto [first, isNew] = firstEntryOfNumber.emplace(level.levelNumber, entry.label());
        if (!isNew) {
            entry.warning("", "levelNumber " + std::to_string(level.levelNumber) +
                                  " is already used by " + first->second +
                                  ", which lookups find first");
        }
        levels.push_back(level);
    }
    if (!reader.finish("level catalogue")) return std::nullopt;
    return LevelDatabase(std::move(levels));
}

}  // namespace

LevelDatabase::LevelDatabase(std::vector<LevelData> levels) : levels(std::move(levels)) {}

const LevelData* LevelDatabase::GetLevelData(std::int32_t levelNumber) const {
    const auto found =
        std::find_if(levels.begin(), levels.end(),
                     [levelNumber](const LevelData& l) { return l.levelNumber == levelNumber; });
    return found == levels.end() ? nullptr : &*found;
}

std::optional<LevelDatabase> LevelDatabase::LoadFromJson(std::string_view json,
                                                         std::string_view sourceName) {
    JsonReader reader{std::string(sourceName)};
    reader.read(json);
    return readCatalogue(reader);
}

std::optional<LevelDatabase> LevelDatabase::LoadFromFile(const std::filesystem::path& path) {
    JsonReader reader(path.string());
    reader.readFile(path);
    return readCatalogue(reader);
}

}  // namespace game
