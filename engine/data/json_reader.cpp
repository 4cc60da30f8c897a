#include "engine/data/json_reader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

#include "engine/core/log.h"

namespace engine::data {

std::string describe(const Json& value) {
    std::string text = value.dump();
    constexpr std::size_t kLimit = 40;
    if (text.size() > kLimit) text = text.substr(0, kLimit) + "...";
    return std::string(value.type_name()) + " " + text;
}

std::optional<Json> JsonReader::parseFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        error("", std::filesystem::exists(path) ? "cannot be opened for reading" : "file not found");
        return std::nullopt;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return parse(text);
}

std::optional<Json> JsonReader::parse(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        std::string_view what = e.what();
        const auto tagEnd = what.find("] ");
        error("", std::string("malformed JSON: ") +
                      std::string(tagEnd == std::string_view::npos ? what : what.substr(tagEnd + 2)));
        return std::nullopt;
    }
}

namespace {
std::string located(const std::string& source, std::string_view where, std::string_view message) {
    std::string line = source + ": ";
    if (!where.empty()) line += std::string(where) + ": ";
    return line + std::string(message);
}
}  // namespace

void JsonReader::error(std::string_view where, std::string_view message) {
    ++errors_;
    log::error(located(source_, where, message));
}

void JsonReader::warning(std::string_view where, std::string_view message) {
    log::warning(located(source_, where, message));
}

JsonObject::JsonObject(JsonReader& reader, const Json& object, std::string label)
    : reader_(&reader), object_(&object), label_(std::move(label)), valid_(object.is_object()) {
    if (!valid_) reader_->error(label_, "expected an object, got " + describe(object));
}

bool JsonObject::has(std::string_view field) const { return raw(field) != nullptr; }

const Json* JsonObject::raw(std::string_view field) const {
    if (!valid_) return nullptr;
    auto it = object_->find(field);
    return it == object_->end() ? nullptr : &*it;
}

void JsonObject::allowOnly(std::initializer_list<std::string_view> fields) {
    if (!valid_) return;
    for (const auto& [key, value] : object_->items()) {
        if (std::find(fields.begin(), fields.end(), key) != fields.end()) continue;
        std::string known;
        for (std::string_view f : fields) known += (known.empty() ? "" : ", ") + std::string(f);
        reader_->error(label_, "unknown field \"" + key + "\" (known fields: " + known + ")");
    }
}

void JsonObject::error(std::string_view field, std::string_view message) const {
    std::string where = label_;
    if (!field.empty()) where += (where.empty() ? "" : ": ") + std::string("field \"") + std::string(field) + "\"";
    reader_->error(where, message);
}

void JsonObject::warning(std::string_view field, std::string_view message) const {
    std::string where = label_;
    if (!field.empty()) where += (where.empty() ? "" : ": ") + std::string("field \"") + std::string(field) + "\"";
    reader_->warning(where, message);
}

namespace {

std::optional<float> toFloat(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    return v.get<float>();
}

template <class T>
std::optional<T> convert(const Json& v, std::string& expected);

template <>
std::optional<bool> convert(const Json& v, std::string& expected) {
    expected = "true or false";
    if (v.is_boolean()) return v.get<bool>();
    return std::nullopt;
}

template <>
std::optional<std::int32_t> convert(const Json& v, std::string& expected) {
    expected = "a whole number that fits 32 bits";
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    if (v.is_number_unsigned() && v.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax))
        return static_cast<std::int32_t>(v.get<std::uint64_t>());
    if (v.is_number_integer() && !v.is_number_unsigned() && v.get<std::int64_t>() >= kMin &&
        v.get<std::int64_t>() <= kMax)
        return static_cast<std::int32_t>(v.get<std::int64_t>());
    return std::nullopt;
}

template <>
std::optional<float> convert(const Json& v, std::string& expected) {
    expected = "a number";
    return toFloat(v);
}

template <>
std::optional<std::string> convert(const Json& v, std::string& expected) {
    expected = "a string";
    if (v.is_string()) return v.get<std::string>();
    return std::nullopt;
}

template <>
std::optional<Vec3> convert(const Json& v, std::string& expected) {
    expected = "an array of 3 numbers";
    if (!v.is_array() || v.size() != 3) return std::nullopt;
    auto x = toFloat(v[0]), y = toFloat(v[1]), z = toFloat(v[2]);
    if (!x || !y || !z) return std::nullopt;
    return Vec3{*x, *y, *z};
}

template <>
std::optional<Color> convert(const Json& v, std::string& expected) {
    expected = "an array of 3 or 4 numbers from 0 to 1";
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return std::nullopt;
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < v.size(); ++i) {
        auto f = toFloat(v[i]);
        if (!f || *f < 0 || *f > 1) return std::nullopt;
        c[i] = *f;
    }
    return Color{c[0], c[1], c[2], c[3]};
}

}  // namespace

template <class T>
T JsonObject::get(std::string_view field, T fallback) {
    const Json* v = raw(field);
    if (!v) return fallback;
    std::string expected;
    if (auto value = convert<T>(*v, expected)) return *value;
    error(field, "expected " + expected + ", got " + describe(*v));
    return fallback;
}

template <class T>
T JsonObject::require(std::string_view field, T fallback) {
    if (valid_ && !raw(field)) {
        error(field, "missing");
        return fallback;
    }
    return get<T>(field, std::move(fallback));
}

std::vector<JsonObject> JsonObject::objects(std::string_view field) {
    std::vector<JsonObject> out;
    const Json* v = raw(field);
    if (!v) return out;
    if (!v->is_array()) {
        error(field, "expected an array, got " + describe(*v));
        return out;
    }
    for (std::size_t i = 0; i < v->size(); ++i)
        out.emplace_back(*reader_, (*v)[i], std::string(field) + "[" + std::to_string(i) + "]");
    return out;
}

template bool JsonObject::get<bool>(std::string_view, bool);
template std::int32_t JsonObject::get<std::int32_t>(std::string_view, std::int32_t);
template float JsonObject::get<float>(std::string_view, float);
template std::string JsonObject::get<std::string>(std::string_view, std::string);
template Vec3 JsonObject::get<Vec3>(std::string_view, Vec3);
template Color JsonObject::get<Color>(std::string_view, Color);
template bool JsonObject::require<bool>(std::string_view, bool);
template std::int32_t JsonObject::require<std::int32_t>(std::string_view, std::int32_t);
template float JsonObject::require<float>(std::string_view, float);
template std::string JsonObject::require<std::string>(std::string_view, std::string);
template Vec3 JsonObject::require<Vec3>(std::string_view, Vec3);
template Color JsonObject::require<Color>(std::string_view, Color);

}  // namespace engine::data
