/*
 * Turns a JSON document into typed values and logs problems with the source, the entry and the
 * field. A loader parses the text, takes the root object, walks down through sub-objects and
 * arrays, and ends with finish(), which fails when an error was counted. The objects hold raw
 * pointers into the reader's document and send their messages to the reader, which keeps the error
 * count and the repeated keys not yet reported. Building an object claims the repeats found in it,
 * so they appear under its label; finish() reports those left over.
 */
#include "engine/data/json_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/log.h"

namespace engine::data {

namespace {

std::string located(const std::string& source, std::string_view where, std::string_view message) {
    std::string line = source + ": ";
    if (!where.empty()) line += std::string(where) + ": ";
    return line + std::string(message);
}

// An empty field means the object as a whole, so the label stands alone. At the top level the
// label is empty and the text starts with the field.
std::string fieldWhere(const std::string& label, std::string_view field) {
    if (field.empty()) return label;
    return (label.empty() ? "" : label + ": ") + "field \"" + std::string(field) + "\"";
}

// std::to_string prints a float with six decimals, 0.1 as "0.100000", so floats go through
// formatNumber, which gives "0.1".
template <class T>
std::string numberText(T value) {
    if constexpr (std::is_same_v<T, float>) {
        return formatNumber(value);
    } else {
        return std::to_string(value);
    }
}

// A name fit for a label: short, without control characters that would break the log line.
bool usableName(const std::string& name) {
    constexpr std::size_t kLimit = 40;
    // The size counts bytes, not characters. The cast matters where char is signed: bytes from
    // 0x80 up would be negative there, pass as below 0x20 and rule out non-ASCII names.
    return !name.empty() && name.size() <= kLimit &&
           std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Tries the name first, and the number only when the name is absent, not a string or unusable.
// With base "levels[3]", numberField "levelNumber" and the value 4 the result is "levels[3]
// (levelNumber 4)"; with neither, the bare position remains.
std::string entryLabel(std::string base, const Json& entry, const EntryNaming& naming) {
    if (!entry.is_object()) return base;
    // Takes convert's explanation and is then dropped: a bad number costs the label its suffix but
    // is not an error here.
    std::string problem;
    if (!naming.nameField.empty()) {
        const auto name = entry.find(naming.nameField);
        if (name != entry.end() && name->is_string() && usableName(name->get<std::string>()))
            return base + " (" + name->get<std::string>() + ")";
    }
    if (!naming.numberField.empty()) {
        const auto number = entry.find(naming.numberField);
        // As authored, so the designer finds the entry by what the file says.
        if (number != entry.end()) {
            if (const auto value = convert<std::int32_t>(*number, problem))
                return base + " (" + std::string(naming.numberField) + " " +
                       std::to_string(*value) + ")";
        }
    }
    return base;
}

}  // namespace

// Failures go through error(), which counts them, so finish() refuses the file even if the caller
// ignores the false returned here.
bool JsonReader::readFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // Tested before `ec`, because status() may set the error code for a missing file too, and the
    // message would then be the vaguer "cannot be accessed".
    if (status.type() == std::filesystem::file_type::not_found) {
        error("", "file not found");
        return false;
    }
    if (ec) {
        error("", "cannot be accessed: " + ec.message());
        return false;
    }
    // status() follows symbolic links, so a link to a regular file passes, while a directory stops
    // here.
    if (status.type() != std::filesystem::file_type::regular) {
        error("", "not a regular file");
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        error("", "cannot be opened for reading");
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    if (file.bad()) {
        error("", "could not be read to the end");
        return false;
    }
    return read(text);
}

bool JsonReader::read(std::string_view text) {
    ParsedJson parsed = parseJson(text);
    if (!parsed.document) {
        error("", "malformed JSON: " + parsed.problem);
        return false;
    }
    // Replaces any earlier document, so entries and sub-objects taken from that one would point at
    // destroyed values. A failed parse returns above and leaves document_ as it was.
    document_ = std::move(parsed.document);
    repeats_ = std::move(parsed.repeats);
    return true;
}

// Calling this again on a document that is not an object logs and counts the error again.
JsonObject JsonReader::root() {
    if (!document_) return JsonObject(*this, nullptr, Json::json_pointer(), "");
    if (!document_->is_object()) {
        error("", "expected an object at the top, got " + describe(*document_));
        return JsonObject(*this, nullptr, Json::json_pointer(), "");
    }
    return JsonObject(*this, &*document_, Json::json_pointer(), "");
}

JsonObject JsonReader::rootOrBareArray(std::string_view field) {
    if (document_ && document_->is_array()) {
        const std::string key(field);
        // The repeats found inside move under the new key, as the labels of its entries do.
        const Json::json_pointer under = Json::json_pointer() / key;
        for (RepeatedKey& repeat : repeats_) {
            // Pointer and path change together: for the field "levels", "/3/extra" becomes
            // "/levels/3/extra" and "[3].extra" becomes "levels[3].extra". With the old pointer,
            // claimRepeats() would not match the repeat to its object.
            repeat.object = under / repeat.object;
            repeat.path = key + repeat.path;
        }
        Json wrapped = Json::object();
        wrapped[key] = std::move(*document_);
        document_ = std::move(wrapped);
    }
    return root();
}

// finish() decides on errors_, so an error logged without this method would not stop the load.
void JsonReader::error(std::string_view where, std::string_view message) {
    ++errors_;
    log::error(located(source_, where, message));
}

// Leaves errors_ alone, so a file with nothing but warnings still passes finish().
void JsonReader::warning(std::string_view where, std::string_view message) {
    log::warning(located(source_, where, message));
}

void JsonReader::claimRepeats(const Json::json_pointer& object, std::string_view label) {
    // The predicate is true for the repeats to keep, so the matching ones gather at the tail, both
    // groups still in text order. They are reported and then erased, so neither finish() nor a
    // second visit to the same object reports them again.
    const auto claimed = std::stable_partition(
        repeats_.begin(), repeats_.end(),
        [&object](const RepeatedKey& repeat) { return repeat.object != object; });
    for (auto it = claimed; it != repeats_.end(); ++it)
        error(label, "field \"" + it->key + "\" appears more than once");
    repeats_.erase(claimed, repeats_.end());
}

bool JsonReader::finish(std::string_view contents) {
    // Runs before the errors_ test because it raises the count: a file whose sole problem is a
    // repeated key in an unvisited object is still refused.
    for (const RepeatedKey& repeat : repeats_)
        error(repeat.path, "field \"" + repeat.key + "\" appears more than once");
    repeats_.clear();
    if (errors_ == 0) return true;
    // Logged directly, not through error(), so the closing line does not count itself.
    log::error(located(source_, "",
                       std::string(contents) + " not loaded (" + std::to_string(errors_) +
                           (errors_ == 1 ? " error)" : " errors)")));
    return false;
}

JsonObject::JsonObject(JsonReader& reader, const Json* object, Json::json_pointer pointer,
                       std::string label)
    : reader_(&reader), object_(object), pointer_(std::move(pointer)), label_(std::move(label)) {
    // Reads the members, since the parameters have been moved from. An absent object is skipped
    // because it carries the empty pointer, which is also the root's, and would claim the top
    // level's repeats under its own label.
    if (object_) reader_->claimRepeats(pointer_, label_);
}

// A field holding null is found and so counts as present; a null pointer means the field or the
// whole object is absent.
const Json* JsonObject::raw(std::string_view field) const {
    if (!object_) return nullptr;
    const auto it = object_->find(field);
    return it == object_->end() ? nullptr : &*it;
}

void JsonObject::allowOnly(std::initializer_list<std::string_view> fields) const {
    if (!object_) return;
    // nlohmann's default object keeps its keys sorted and unique, so unknown fields are reported
    // in key order, not file order, and a repeated one is listed once.
    for (const auto& [key, value] : object_->items()) {
        if (std::find(fields.begin(), fields.end(), key) != fields.end()) continue;
        std::string known;
        for (std::string_view f : fields) known += (known.empty() ? "" : ", ") + std::string(f);
        reader_->error(label_, "unknown field \"" + key + "\" (known fields: " + known + ")");
    }
}

template <class T>
T JsonObject::get(std::string_view field, T fallback) const {
    const Json* value = raw(field);
    if (!value) return fallback;
    std::string problem;
    if (auto converted = convert<T>(*value, problem)) return *std::move(converted);
    error(field, problem);
    return fallback;
}

bool JsonObject::missing(std::string_view field) const {
    // An absent object reports nothing, so one missing parent does not set off an error for every
    // required field below it.
    if (!object_ || raw(field)) return false;
    reader_->error(label_, "missing field \"" + std::string(field) + "\"");
    return true;
}

template <class T>
T JsonObject::require(std::string_view field, T fallback) const {
    if (missing(field)) return fallback;
    return get<T>(field, std::move(fallback));
}

// Converts here instead of calling get(), whose result would not tell a fallback from a value
// read. The minimum applies to values from the file; a fallback below it is returned unchanged.
template <class T>
T JsonObject::getAtLeast(std::string_view field, T fallback, T minimum) const {
    const Json* value = raw(field);
    if (!value) return fallback;
    std::string problem;
    const auto converted = convert<T>(*value, problem);
    if (!converted) {
        error(field, problem);
        return fallback;
    }
    // With a minimum of 1, a 1 is returned as it is and a 0 is raised to 1.
    if (!(*converted < minimum)) return *converted;
    // The field is passed as "" because the message already names it.
    warning("", "field \"" + std::string(field) + "\" is " + numberText(*converted) +
                    ", below the lowest accepted value " + numberText(minimum) + "; raised to " +
                    numberText(minimum));
    return minimum;
}

template <class T>
T JsonObject::requireAtLeast(std::string_view field, T fallback, T minimum) const {
    if (missing(field)) return fallback;
    return getAtLeast(field, fallback, minimum);
}

// The match is exact, including case, and the fallback is not checked against `choices`.
std::string JsonObject::getChoice(std::string_view field, std::string fallback,
                                  std::span<const std::string_view> choices) const {
    const Json* value = raw(field);
    if (!value) return fallback;
    std::string problem;
    auto converted = convert<std::string>(*value, problem);
    if (!converted) {
        error(field, problem);
        return fallback;
    }
    if (std::find(choices.begin(), choices.end(), *converted) != choices.end()) return *converted;
    std::string known;
    for (std::string_view c : choices)
        known += (known.empty() ? "\"" : ", \"") + std::string(c) + "\"";
    error(field, "unknown value \"" + *converted + "\" (known: " + known + ")");
    return fallback;
}

// Reading [1, "x", 3] as std::int32_t gives {1, 3} and one error at index 1, so positions in the
// result can differ from those in the file.
template <class T>
std::vector<T> JsonObject::list(std::string_view field,
                                const std::function<std::string(const T&)>& problemOf) const {
    std::vector<T> out;
    const Json* array = raw(field);
    if (!array) return out;
    if (!array->is_array()) {
        error(field, "expected an array, got " + describe(*array));
        return out;
    }
    for (std::size_t i = 0; i < array->size(); ++i) {
        const std::string where = childLabel(field) + "[" + std::to_string(i) + "]";
        std::string problem;
        auto value = convert<T>((*array)[i], problem);
        // Runs on converted elements alone, and its text lands in the same `problem` that
        // convert() fills, so one report serves both. Calling an empty std::function would throw,
        // hence the test.
        if (value && problemOf) problem = problemOf(*value);
        if (!value || !problem.empty()) {
            // `where` is already a full label; this object's own error() would quote it as a field
            // name.
            reader_->error(where, problem);
            continue;
        }
        out.push_back(*std::move(value));
    }
    return out;
}

JsonObject JsonObject::object(std::string_view field) const {
    const Json* value = raw(field);
    if (!value) return JsonObject(*reader_, nullptr, Json::json_pointer(), childLabel(field));
    if (!value->is_object()) {
        error(field, "expected an object, got " + describe(*value));
        return JsonObject(*reader_, nullptr, Json::json_pointer(), childLabel(field));
    }
    // The field is appended as a single pointer token, the way the parser records keys, so the new
    // object finds its repeats.
    return JsonObject(*reader_, value, pointer_ / std::string(field), childLabel(field));
}

std::vector<JsonObject> JsonObject::objects(std::string_view field, EntryNaming naming) const {
    std::vector<JsonObject> out;
    // Needs its own test, because raw() also returns null for an absent object, and the field
    // would then be reported as missing.
    if (!object_) return out;
    const Json* array = raw(field);
    if (!array) {
        if (naming.required) reader_->error(label_, "missing field \"" + std::string(field) + "\"");
        return out;
    }
    if (!array->is_array()) {
        error(field, "expected an array, got " + describe(*array));
        return out;
    }
    out.reserve(array->size());
    const Json::json_pointer arrayPointer = pointer_ / std::string(field);
    for (std::size_t i = 0; i < array->size(); ++i) {
        const Json& entry = (*array)[i];
        std::string label =
            entryLabel(childLabel(field) + "[" + std::to_string(i) + "]", entry, naming);
        if (!entry.is_object()) {
            reader_->error(label, "expected an object, got " + describe(entry));
            continue;
        }
        // The pointer uses the index in the file, so it matches the recorded repeats even after
        // skipped elements. emplace_back would not do here: it constructs inside the library,
        // which has no access to the private constructor.
        out.push_back(JsonObject(*reader_, &entry, arrayPointer / i, std::move(label)));
    }
    return out;
}

// "levels[3]" and "extra" give "levels[3].extra"; at the top level there is no leading dot.
std::string JsonObject::childLabel(std::string_view field) const {
    return label_.empty() ? std::string(field) : label_ + "." + std::string(field);
}

void JsonObject::error(std::string_view field, std::string_view message) const {
    reader_->error(fieldWhere(label_, field), message);
}

void JsonObject::warning(std::string_view field, std::string_view message) const {
    reader_->warning(fieldWhere(label_, field), message);
}

// The template bodies are in this file, so other files can link only against the types
// instantiated from here on. A new type needs a convert() specialization and a line for each
// accessor it is used with.
template bool JsonObject::get<bool>(std::string_view, bool) const;
template std::int32_t JsonObject::get<std::int32_t>(std::string_view, std::int32_t) const;
template float JsonObject::get<float>(std::string_view, float) const;
template std::string JsonObject::get<std::string>(std::string_view, std::string) const;
template Vec2 JsonObject::get<Vec2>(std::string_view, Vec2) const;
template Vec3 JsonObject::get<Vec3>(std::string_view, Vec3) const;
template Color JsonObject::get<Color>(std::string_view, Color) const;

template bool JsonObject::require<bool>(std::string_view, bool) const;
template std::int32_t JsonObject::require<std::int32_t>(std::string_view, std::int32_t) const;
template float JsonObject::require<float>(std::string_view, float) const;
template std::string JsonObject::require<std::string>(std::string_view, std::string) const;
template Vec2 JsonObject::require<Vec2>(std::string_view, Vec2) const;
template Vec3 JsonObject::require<Vec3>(std::string_view, Vec3) const;
template Color JsonObject::require<Color>(std::string_view, Color) const;

// The minimum accessors also need operator< and a numberText() that can print the type.
template std::int32_t JsonObject::getAtLeast<std::int32_t>(std::string_view, std::int32_t,
                                                           std::int32_t) const;
template float JsonObject::getAtLeast<float>(std::string_view, float, float) const;
template std::int32_t JsonObject::requireAtLeast<std::int32_t>(std::string_view, std::int32_t,
                                                               std::int32_t) const;
template float JsonObject::requireAtLeast<float>(std::string_view, float, float) const;

template std::vector<bool> JsonObject::list<bool>(
    std::string_view, const std::function<std::string(const bool&)>&) const;
template std::vector<std::int32_t> JsonObject::list<std::int32_t>(
    std::string_view, const std::function<std::string(const std::int32_t&)>&) const;
template std::vector<float> JsonObject::list<float>(
    std::string_view, const std::function<std::string(const float&)>&) const;
template std::vector<std::string> JsonObject::list<std::string>(
    std::string_view, const std::function<std::string(const std::string&)>&) const;
template std::vector<Vec2> JsonObject::list<Vec2>(
    std::string_view, const std::function<std::string(const Vec2&)>&) const;
template std::vector<Vec3> JsonObject::list<Vec3>(
    std::string_view, const std::function<std::string(const Vec3&)>&) const;
template std::vector<Color> JsonObject::list<Color>(
    std::string_view, const std::function<std::string(const Color&)>&) const;

}  // namespace engine::data
