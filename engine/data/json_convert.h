#pragma once
// Conversions of JSON values to the types designer data uses, each failure worded for a designer
// ("expected an integer, got string \"fast\""), and the short rendering of a value for messages.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/math/math.h"

namespace engine::data {

using Json = nlohmann::json;

// "null", or the type and the value in JSON, cut after 40 characters ("string \"big\"").
std::string describe(const Json& value);

// The value as T, or nullopt with `problem` saying why. Supported: bool, std::int32_t (whole
// numbers only: 5.0 and 5e0 are refused, as is anything outside 32 bits), float (any number that
// fits a float), std::string, Vec2 and Vec3 (arrays of 2 or 3 numbers) and Color (3 or 4 numbers
// from 0 to 1).
template <class T>
std::optional<T> convert(const Json& value, std::string& problem);

template <>
std::optional<bool> convert<bool>(const Json& value, std::string& problem);
template <>
std::optional<std::int32_t> convert<std::int32_t>(const Json& value, std::string& problem);
template <>
std::optional<float> convert<float>(const Json& value, std::string& problem);
template <>
std::optional<std::string> convert<std::string>(const Json& value, std::string& problem);
template <>
std::optional<Vec2> convert<Vec2>(const Json& value, std::string& problem);
template <>
std::optional<Vec3> convert<Vec3>(const Json& value, std::string& problem);
template <>
std::optional<Color> convert<Color>(const Json& value, std::string& problem);

// Shortest decimal text that reads back as the same float ("0.1", "5").
std::string formatNumber(float value);

}  // namespace engine::data
