#pragma once
// Validated reading of designer data files (JSON). Every problem is reported with the file, the
// entry and the field it concerns ("content/course.json: blocks[3] (Ramp): field \"size\": expected
// an array of 3 numbers, got string \"big\""), so a designer can find it without a debugger.
//
//   engine::data::JsonReader reader("content/course.json");
//   auto document = reader.parseFile(path);
//   engine::data::JsonObject root(reader, *document, "");
//   root.allowOnly({"start", "blocks"});
//   float yaw = root.get<float>("yaw", 0.0f);
//   if (reader.failed()) ...
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/math.h"

namespace engine::data {

using Json = nlohmann::json;

class JsonReader {
public:
    explicit JsonReader(std::string source) : source_(std::move(source)) {}

    // The parsed document, or nullopt after logging why (missing file, malformed JSON).
    std::optional<Json> parseFile(const std::filesystem::path& path);
    std::optional<Json> parse(std::string_view text);

    void error(std::string_view where, std::string_view message);
    void warning(std::string_view where, std::string_view message);
    int errorCount() const { return errors_; }
    bool failed() const { return errors_ > 0; }
    const std::string& source() const { return source_; }

private:
    std::string source_;
    int errors_ = 0;
};

// A short rendering of a value for messages ("string \"big\"").
std::string describe(const Json& value);

// One JSON object of a document (the root or an entry), with typed field access.
class JsonObject {
public:
    // `label` names the object in messages ("blocks[3] (Ramp)"); empty for the root.
    JsonObject(JsonReader& reader, const Json& object, std::string label);

    bool valid() const { return valid_; }
    bool has(std::string_view field) const;
    // Reports every field that is not in the list.
    void allowOnly(std::initializer_list<std::string_view> fields);

    // The field's value, the fallback when it is missing, or the fallback after an error when it
    // has the wrong type. Supported: bool, std::int32_t, float, std::string, Vec3, Color.
    template <class T>
    T get(std::string_view field, T fallback);
    // Like get, but a missing field is an error too.
    template <class T>
    T require(std::string_view field, T fallback);

    // The field's array of objects, each wrapped with a label "field[i]"; empty on error.
    std::vector<JsonObject> objects(std::string_view field);
    const Json* raw(std::string_view field) const;

    const std::string& label() const { return label_; }
    void relabel(std::string label) { label_ = std::move(label); }
    void error(std::string_view field, std::string_view message) const;
    void warning(std::string_view field, std::string_view message) const;

private:
    JsonReader* reader_;
    const Json* object_;
    std::string label_;
    bool valid_;
};

}  // namespace engine::data
