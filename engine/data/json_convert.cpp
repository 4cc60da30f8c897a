/*
 * Turns parsed JSON values into typed ones, strictly: a value of the wrong kind or range is
 * refused, not coerced or clamped. Each convert returns the value, or nullopt after writing a
 * readable reason to problem, which is left untouched on success. Floats, vectors and colours
 * share toFloat and toFloats for their range checks, and describe supplies the "got ..." part of
 * the messages.
 */
#include "engine/data/json_convert.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace engine::data {

// Gives the type name and the JSON text, such as "number 42". Null returns early, as it would
// otherwise read "null null".
std::string describe(const Json& value) {
    if (value.is_null()) return "null";
    std::string text = value.dump();
    // The limit counts bytes, not characters. If byte 40 is the second byte of a two-byte
    // character, the cut moves back to 39 and the whole character is left out.
    constexpr std::size_t kLimit = 40;
    if (text.size() > kLimit) {
        std::size_t cut = kLimit;
        // Never split a UTF-8 sequence: back up over continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text = text.substr(0, cut) + "...";
    }
    return std::string(value.type_name()) + " " + text;
}

// Without a precision, to_chars writes the shortest text that reads back as the same float,
// independent of locale: 0.1f gives "0.1". That form fits well within 32 characters, so the error
// code is not consulted.
std::string formatNumber(float value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

namespace {

// Any JSON number as a float, or nullopt with the problem.
std::optional<float> toFloat(const Json& value, std::string& problem) {
    if (!value.is_number()) {
        problem = "expected a number, got " + describe(value);
        return std::nullopt;
    }
    // Read as double so the range is tested before narrowing, since converting an out-of-range
    // double to float is undefined. 1e39 is refused, while 0.1 is rounded to float precision.
    const double v = value.get<double>();
    if (std::abs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
        problem = "value " + value.dump() + " does not fit a 32-bit float";
        return std::nullopt;
    }
    return static_cast<float>(v);
}

// An array of exactly `count` numbers that fit floats, or nullopt with the problem.
template <std::size_t count>
std::optional<std::array<float, count>> toFloats(const Json& value, std::string& problem,
                                                 const char* expected) {
    if (value.is_array() && value.size() == count) {
        std::array<float, count> out{};
        // The element's own message is discarded; the caller reports the whole array instead. For
        // a Vec2, [1,"a"] gives: expected an array of 2 numbers, got array [1,"a"].
        std::string elementProblem;
        bool all = true;
        for (std::size_t i = 0; i < count && all; ++i) {
            const auto f = toFloat(value[i], elementProblem);
            all = f.has_value();
            if (f) out[i] = *f;
        }
        if (all) return out;
    }
    problem = std::string("expected ") + expected + ", got " + describe(value);
    return std::nullopt;
}

}  // namespace

template <>
std::optional<bool> convert<bool>(const Json& value, std::string& problem) {
    // Only JSON booleans pass; 0, 1 and "true" are refused.
    if (value.is_boolean()) return value.get<bool>();
    problem = "expected true or false, got " + describe(value);
    return std::nullopt;
}

template <>
std::optional<std::int32_t> convert<std::int32_t>(const Json& value, std::string& problem) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // Must come before the signed test: the library counts unsigned values as integers too, and
    // reading a huge one as int64 would wrap. A value too large, such as 2147483648, falls through
    // to the range message at the end.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(kMax)) return static_cast<std::int32_t>(v);
    } else if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v >= kMin && v <= kMax) return static_cast<std::int32_t>(v);
    } else if (value.is_number_float()) {
        // Integers beyond 64 bits arrive as floats too; those are out of range, not fractional.
        const double v = value.get<double>();
        // A float within range is refused even when whole, so 3.0 and 1e3 get the message about
        // decimal point or exponent. 1e30 falls through and is reported as out of range.
        if (v >= kMin && v <= kMax) {
            problem =
                "expected a whole number without decimal point or exponent, got " + describe(value);
            return std::nullopt;
        }
    } else {
        problem = "expected an integer, got " + describe(value);
        return std::nullopt;
    }
    problem = "value " + value.dump() + " does not fit a 32-bit integer (" + std::to_string(kMin) +
              " to " + std::to_string(kMax) + ")";
    return std::nullopt;
}

template <>
std::optional<float> convert<float>(const Json& value, std::string& problem) {
    return toFloat(value, problem);
}

template <>
std::optional<std::string> convert<std::string>(const Json& value, std::string& problem) {
    if (value.is_string()) return value.get<std::string>();
    problem = "expected a string, got " + describe(value);
    return std::nullopt;
}

template <>
std::optional<Vec2> convert<Vec2>(const Json& value, std::string& problem) {
    const auto v = toFloats<2>(value, problem, "an array of 2 numbers");
    if (!v) return std::nullopt;
    return Vec2{(*v)[0], (*v)[1]};
}

template <>
std::optional<Vec3> convert<Vec3>(const Json& value, std::string& problem) {
    const auto v = toFloats<3>(value, problem, "an array of 3 numbers");
    if (!v) return std::nullopt;
    return Vec3{(*v)[0], (*v)[1], (*v)[2]};
}

template <>
std::optional<Color> convert<Color>(const Json& value, std::string& problem) {
    constexpr const char* kExpected = "an array of 3 or 4 numbers from 0 to 1";
    std::optional<std::array<float, 4>> rgba;
    // Three channels get alpha 1, so [1, 0.5, 0] becomes (1, 0.5, 0, 1). Everything else,
    // non-arrays included, goes through the four-number path, which words the failure with the
    // same kExpected text.
    if (value.is_array() && value.size() == 3) {
        if (const auto rgb = toFloats<3>(value, problem, kExpected))
            rgba = std::array<float, 4>{(*rgb)[0], (*rgb)[1], (*rgb)[2], 1.0f};
    } else {
        rgba = toFloats<4>(value, problem, kExpected);
    }
    if (!rgba) return std::nullopt;
    // Both ends are allowed, alpha is checked too, and one bad channel rejects the whole colour:
    // [1, 0, 2] fails.
    for (float channel : *rgba) {
        if (channel < 0 || channel > 1) {
            problem = std::string("expected ") + kExpected + ", got " + describe(value);
            return std::nullopt;
        }
    }
    return Color{(*rgba)[0], (*rgba)[1], (*rgba)[2], (*rgba)[3]};
}

}  // namespace engine::data
