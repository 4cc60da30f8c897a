#pragma once
// Parsing of designer JSON that also finds repeated keys. nlohmann keeps the last of an object's
// repeated keys without a word, so a designer's repeated field would silently lose a value.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/json_convert.h"

namespace engine::data {

struct RepeatedKey {
    Json::json_pointer object;  // the object that holds the key twice or more
    std::string path;           // the same object for messages ("levels[3].extra"); "" at the top
    std::string key;
};

struct ParsedJson {
    std::optional<Json> document;      // absent when the text is not valid JSON
    std::string problem;               // why not ("parse error at line 1, column 5: ...")
    std::vector<RepeatedKey> repeats;  // one per key and object, in text order
};

// Deeper nesting than this is refused: designer data never needs it, and rendering or copying a
// document recurses once per level.
inline constexpr int kMaxJsonDepth = 64;

// Never throws.
ParsedJson parseJson(std::string_view text);

}  // namespace engine::data
