#pragma once
// Validated reading of designer data files (JSON). Every problem is logged with the file, the
// entry and the field it concerns ("content/course.json: blocks[3] (Ramp): field \"size\":
// expected an array of 3 numbers, got string \"big\""), and reading goes on, so one load lists
// every problem of a file. Repeated keys are found in every object.
//
//   engine::data::JsonReader reader(path.string());
//   reader.readFile(path);
//   engine::data::JsonObject root = reader.root();
//   root.allowOnly({"start", "blocks"});
//   for (const auto& block : root.objects("blocks", {.nameField = "name"}))
//       masses.push_back(block.get<float>("mass", 0.0f));
//   // Logs "<file>: course layout not loaded (2 errors)" when there were errors.
//   if (!reader.finish("course layout")) return std::nullopt;
//
// Accessors of an object that is not there (the document failed to parse, the top is not an
// object, an optional sub-object is missing) do nothing and give the fallbacks, so a loader reads
// straight through and decides once, at finish().
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/json_convert.h"
#include "engine/data/json_parse.h"

namespace engine::data {

class JsonObject;

// One file's reading: its document, its problems and their count. One reader per file; objects
// taken from it refer into it and must not outlive it.
class JsonReader {
public:
    // `source` names the file in every message (usually its path).
    explicit JsonReader(std::string source) : source_(std::move(source)) {}
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

    // Reads and parses the file; false after logging why (not found, not a regular file, cannot
    // be read, malformed JSON).
    bool readFile(const std::filesystem::path& path);
    // Parses the text; false after logging why it is not JSON.
    bool read(std::string_view text);

    // The top-level object. When the document is not an object that is an error; when nothing
    // was parsed the object is simply absent (the reason was logged already).
    JsonObject root();
    // Like root(), but a document that is a bare array is read as {"<field>": [...]}: the
    // shorthand of formats whose top level holds nothing but that one list.
    JsonObject rootOrBareArray(std::string_view field);

    // `where` is an entry label ("blocks[3] (Ramp)") and/or a field ("field \"size\""); may be "".
    void error(std::string_view where, std::string_view message);
    void warning(std::string_view where, std::string_view message);
    int errorCount() const { return errors_; }
    const std::string& source() const { return source_; }

    // Reports what no object read claimed (repeated keys in objects the loader never visited)
    // and, when there was any error, the closing line "<source>: <contents> not loaded (N
    // errors)". True when the file is clean of errors (warnings allowed).
    bool finish(std::string_view contents);

private:
    friend class JsonObject;
    // Reports, under `label`, the repeated keys of the object at `object`.
    void claimRepeats(const Json::json_pointer& object, std::string_view label);

    std::string source_;
    std::optional<Json> document_;
    std::vector<RepeatedKey> repeats_;  // not yet reported
    int errors_ = 0;
};

// How the entries of an array field are named in messages: "levels[3]", plus the value of one
// of their fields when it has the expected type.
struct EntryNaming {
    std::string_view nameField;    // a string that names the entry: "blocks[2] (Ramp)"
    std::string_view numberField;  // a 32-bit integer: "levels[3] (levelNumber 4)"
    bool required = true;          // a missing array field is an error
};

// One JSON object of a document (the root, an entry, a sub-object) with typed field access.
class JsonObject {
public:
    // False for an object that is not there or not an object (the latter was reported).
    bool valid() const { return object_ != nullptr; }
    explicit operator bool() const { return valid(); }
    // The object in messages ("blocks[3] (Ramp)"); "" for the top level.
    const std::string& label() const { return label_; }

    bool has(std::string_view field) const { return raw(field) != nullptr; }
    const Json* raw(std::string_view field) const;
    // Reports every field that is not in the list.
    void allowOnly(std::initializer_list<std::string_view> fields) const;

    // The field's value; the fallback when it is missing, or after an error when it cannot be
    // converted. T: bool, std::int32_t, float, std::string, Vec2, Vec3, Color.
    template <class T>
    T get(std::string_view field, T fallback) const;
    // Like get, but a missing field is an error too.
    template <class T>
    T require(std::string_view field, T fallback) const;
    // Like get, but a value below `minimum` is raised to it with a warning (the floor an editor
    // would enforce). T: std::int32_t, float.
    template <class T>
    T getAtLeast(std::string_view field, T fallback, T minimum) const;
    // getAtLeast for a field that must be there: a missing one is an error.
    template <class T>
    T requireAtLeast(std::string_view field, T fallback, T minimum) const;
    // A string that must be one of `choices`; an error names the known ones.
    std::string getChoice(std::string_view field, std::string fallback,
                          std::span<const std::string_view> choices) const;
    std::string getChoice(std::string_view field, std::string fallback,
                          std::initializer_list<std::string_view> choices) const {
        return getChoice(field, std::move(fallback), std::span(choices.begin(), choices.size()));
    }

    // The field's array, each element converted; an element that does not convert, or for which
    // `problemOf` returns a text, is reported as "field[i]" and left out. Empty when missing.
    template <class T>
    std::vector<T> list(std::string_view field,
                        const std::function<std::string(const T&)>& problemOf = {}) const;

    // The field's object, labelled "field" (under this one's label); absent when missing.
    JsonObject object(std::string_view field) const;
    // The field's array of objects, labelled as `naming` says. Elements that are not objects
    // are reported and left out.
    std::vector<JsonObject> objects(std::string_view field, EntryNaming naming = {}) const;

    // Problems of one field ("blocks[3] (Ramp): field \"size\": <message>"); "" for the object.
    void error(std::string_view field, std::string_view message) const;
    void warning(std::string_view field, std::string_view message) const;

private:
    friend class JsonReader;
    JsonObject(JsonReader& reader, const Json* object, Json::json_pointer pointer,
               std::string label);
    std::string childLabel(std::string_view field) const;
    // Reports a field this object lacks; false when it is there or the object is absent.
    bool missing(std::string_view field) const;

    JsonReader* reader_;
    const Json* object_;  // null when absent
    Json::json_pointer pointer_;
    std::string label_;
};

}  // namespace engine::data
