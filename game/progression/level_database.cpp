#include "game/progression/level_database.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "engine/core/log.h"

namespace game {

namespace {

using nlohmann::json;

constexpr std::string_view kLevelsKey = "levels";

// Entry fields in record order, each with the record member it fills and its lowest accepted value.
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

// A short rendering of an offending value for messages; long values are cut.
std::string describe(const json& value) {
    if (value.is_null()) return "null";
    std::string text = value.dump();
    constexpr std::size_t kLimit = 40;
    if (text.size() > kLimit) text = text.substr(0, kLimit) + "...";
    return std::string(value.type_name()) + " " + text;
}

// nlohmann keeps the last of repeated object keys without a word; a designer's repeated field
// would silently lose a value, so the parse callback records every repeat.
class RepeatedKeyFinder {
  public:
    struct Repeat {
        int entryIndex;  // index in "levels" when the repeat is inside an entry, else -1
        std::string path;
        std::string key;
    };

    bool operator()(int /*depth*/, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
                countElement();
                frames_.push_back(Frame{});
                break;
            case json::parse_event_t::array_start:
                countElement();
                frames_.push_back(Frame{.isArray = true});
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                if (!frames_.empty()) frames_.pop_back();
                break;
            case json::parse_event_t::key:
                onKey(parsed.get<std::string>());
                break;
            case json::parse_event_t::value:
                countElement();
                break;
        }
        return true;
    }

    const std::vector<Repeat>& repeats() const { return repeats_; }

  private:
    struct Frame {
        bool isArray = false;
        int elements = 0;
        std::string key;
        std::set<std::string> keys;
    };

    void countElement() {
        if (!frames_.empty() && frames_.back().isArray) ++frames_.back().elements;
    }

    void onKey(std::string key) {
        Frame& object = frames_.back();
        object.key = key;
        if (object.keys.insert(key).second) return;
        const bool inEntry =
            frames_.size() == 3 && frames_[0].key == kLevelsKey && frames_[1].isArray;
        repeats_.push_back(
            {inEntry ? frames_[1].elements - 1 : -1, pathTo(frames_.size() - 1), std::move(key)});
    }

    // Where the frame at `depth` sits ("levels[3]"); empty for the top level.
    std::string pathTo(std::size_t depth) const {
        std::string path;
        for (std::size_t i = 0; i < depth && i < frames_.size(); ++i) {
            if (frames_[i].isArray) {
                path += "[" + std::to_string(frames_[i].elements - 1) + "]";
            } else {
                if (!path.empty()) path += ".";
                path += frames_[i].key;
            }
        }
        return path;
    }

    std::vector<Frame> frames_;
    std::vector<Repeat> repeats_;
};

class CatalogueReader {
  public:
    explicit CatalogueReader(std::string_view source) : source_(source) {}

    std::optional<LevelDatabase> read(std::string_view text) {
        RepeatedKeyFinder repeatFinder;
        json document;
        try {
            document = json::parse(text.begin(), text.end(), std::ref(repeatFinder));
        } catch (const json::parse_error& e) {
            error(std::string("malformed JSON: ") + parseReason(e.what()));
            return finish();
        }

        if (!document.is_object()) {
            error("expected an object with a \"levels\" array at the top, got " +
                  describe(document));
            return finish();
        }
        for (const auto& repeat : repeatFinder.repeats()) {
            if (repeat.entryIndex >= 0) {
                error(entryLabelIn(document, repeat.entryIndex) + ": field \"" + repeat.key +
                      "\" appears more than once");
            } else {
                error((repeat.path.empty() ? "" : repeat.path + ": ") + "field \"" + repeat.key +
                      "\" appears more than once");
            }
        }
        for (const auto& [key, value] : document.items()) {
            if (key != kLevelsKey) error("unknown field \"" + key + "\" (expected \"levels\")");
        }
        const auto levelsField = document.find(kLevelsKey);
        if (levelsField == document.end()) {
            error("missing field \"levels\"");
            return finish();
        }
        if (!levelsField->is_array()) {
            error("field \"levels\": expected an array of level entries, got " +
                  describe(*levelsField));
            return finish();
        }

        std::vector<LevelData> levels;
        levels.reserve(levelsField->size());
        std::map<std::int32_t, int> firstIndexOfNumber;
        for (std::size_t i = 0; i < levelsField->size(); ++i) {
            const int index = static_cast<int>(i);
            const json& entry = (*levelsField)[i];
            if (auto level = readEntry(index, entry)) {
                const auto [first, isNew] = firstIndexOfNumber.emplace(level->levelNumber, index);
                if (!isNew) {
                    warning(entryLabel(index, entry) + ": levelNumber " +
                            std::to_string(level->levelNumber) + " is already used by levels[" +
                            std::to_string(first->second) + "], which lookups find first");
                }
                levels.push_back(*level);
            }
        }
        if (errors_ > 0) return finish();
        return LevelDatabase(std::move(levels));
    }

    void error(const std::string& message) {
        ++errors_;
        engine::log::error(std::string(source_) + ": " + message);
    }

    std::optional<LevelDatabase> finish() {
        engine::log::error(std::string(source_) + ": level catalogue not loaded (" +
                           std::to_string(errors_) + (errors_ == 1 ? " error)" : " errors)"));
        return std::nullopt;
    }

  private:
    void warning(const std::string& message) {
        engine::log::warning(std::string(source_) + ": " + message);
    }

    // "levels[3] (levelNumber 4)", or just "levels[3]" when the entry has no usable number.
    static std::string entryLabel(int index, const json& entry) {
        std::string label = "levels[" + std::to_string(index) + "]";
        if (entry.is_object()) {
            const auto number = entry.find("levelNumber");
            std::string problem;
            if (number != entry.end()) {
                // As authored, so the designer finds the entry by what the file says.
                if (const auto value = toInt32(*number, problem)) {
                    label += " (levelNumber " + std::to_string(*value) + ")";
                }
            }
        }
        return label;
    }

    // The label of entry `index` of the parsed document, which may hold fewer entries than the
    // text did when "levels" itself was repeated.
    static std::string entryLabelIn(const json& document, int index) {
        const auto levels = document.find(kLevelsKey);
        if (levels != document.end() && levels->is_array() &&
            static_cast<std::size_t>(index) < levels->size()) {
            return entryLabel(index, (*levels)[static_cast<std::size_t>(index)]);
        }
        return "levels[" + std::to_string(index) + "]";
    }

    // The whole-number value of a JSON integer that fits 32 bits; otherwise a problem text.
    static std::optional<std::int32_t> toInt32(const json& value, std::string& problem) {
        constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
        constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
        if (value.is_number_unsigned()) {
            const auto v = value.get<std::uint64_t>();
            if (v <= static_cast<std::uint64_t>(kMax)) return static_cast<std::int32_t>(v);
        } else if (value.is_number_integer()) {
            const auto v = value.get<std::int64_t>();
            if (v >= kMin && v <= kMax) return static_cast<std::int32_t>(v);
        } else if (value.is_number_float()) {
            const double v = value.get<double>();
            if (v >= kMin && v <= kMax) {
                problem = "expected a whole number without decimal point or exponent, got " +
                          describe(value);
                return std::nullopt;
            }
        } else {
            problem = "expected an integer, got " + describe(value);
            return std::nullopt;
        }
        problem = "value " + value.dump() + " does not fit a 32-bit integer (" +
                  std::to_string(kMin) + " to " + std::to_string(kMax) + ")";
        return std::nullopt;
    }

    std::optional<LevelData> readEntry(int index, const json& entry) {
        const std::string label = entryLabel(index, entry);
        if (!entry.is_object()) {
            error(label + ": expected a level object, got " + describe(entry));
            return std::nullopt;
        }
        bool valid = true;
        for (const auto& [key, value] : entry.items()) {
            const bool known = std::any_of(kFields.begin(), kFields.end(),
                                           [&key](const FieldSpec& f) { return f.name == key; });
            if (!known) {
                error(label + ": unknown field \"" + key +
                      "\" (known fields: levelNumber, requiredPoints, score, speed)");
                valid = false;
            }
        }
        LevelData level;
        for (const FieldSpec& field : kFields) {
            const auto found = entry.find(field.name);
            if (found == entry.end()) continue;
            std::string problem;
            const auto value = toInt32(*found, problem);
            if (!value) {
                error(label + ": field \"" + std::string(field.name) + "\": " + problem);
                valid = false;
                continue;
            }
            const std::int32_t minimum = kLevelDataMinimums.*field.member;
            level.*field.member = std::max(*value, minimum);
            if (*value < minimum) {
                warning(label + ": field \"" + std::string(field.name) + "\" is " +
                        std::to_string(*value) + ", below the lowest accepted value " +
                        std::to_string(minimum) + "; raised to " + std::to_string(minimum));
            }
        }
        if (!valid) return std::nullopt;
        return level;
    }

    // nlohmann's text without its "[json.exception.parse_error.101] " tag.
    static std::string parseReason(std::string_view what) {
        const auto tagEnd = what.find("] ");
        return std::string(tagEnd == std::string_view::npos ? what : what.substr(tagEnd + 2));
    }

    std::string_view source_;
    int errors_ = 0;
};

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
    return CatalogueReader(sourceName).read(json);
}

std::optional<LevelDatabase> LevelDatabase::LoadFromFile(const std::filesystem::path& path) {
    const std::string source = path.string();
    CatalogueReader reader(source);
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        reader.error("file not found");
        return reader.finish();
    }
    if (ec) {
        reader.error("cannot be accessed: " + ec.message());
        return reader.finish();
    }
    if (status.type() != std::filesystem::file_type::regular) {
        reader.error("not a regular file");
        return reader.finish();
    }
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        reader.error("cannot be opened for reading");
        return reader.finish();
    }
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    return reader.read(text);
}

}  // namespace game
