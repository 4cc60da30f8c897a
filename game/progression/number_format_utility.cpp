#include "game/progression/number_format_utility.h"

#include <charconv>
#include <cstddef>
#include <string_view>
#include <system_error>

namespace game {

namespace {

// The formatter reads this constant table rather than Suffixes, so a call made while other
// translation units are still being initialised never sees an unconstructed string.
constexpr std::array<std::string_view, 5> kSuffixes{"", "K", "M", "B", "T"};
constexpr int kLastSuffix = static_cast<int>(kSuffixes.size()) - 1;
constexpr int kSignificantDigits = 15;

std::string plainDecimal(std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Appends a >= 1 with at most `decimals` fraction digits: first reduced to 15 significant digits
// (shortest-error rounding of the binary value), then that decimal rounded half away from zero.
void appendRounded(std::string& out, double a, int decimals) {
    // "d.dddddddddddddde+XX": exactly 15 significant digits, independent of the locale.
    char scientific[32];
    const auto result = std::to_chars(scientific, scientific + sizeof scientific, a,
                                      std::chars_format::scientific, kSignificantDigits - 1);
    const std::string_view text(scientific, static_cast<std::size_t>(result.ptr - scientific));
    const std::size_t exponentMark = text.find('e');
    int exponent = 0;
    std::from_chars(text.data() + exponentMark + 1 + (text[exponentMark + 1] == '+' ? 1 : 0),
                    text.data() + text.size(), exponent);

    // digits[0] is the leading digit; one spare slot in front takes a carry (999.5 -> 1000).
    char digits[kSignificantDigits + 1];
    digits[0] = '0';
    int count = 1;
    for (std::size_t i = 0; i < exponentMark; ++i) {
        if (text[i] != '.') digits[count++] = text[i];
    }

    // Digits before the point (a >= 1, so the exponent is never negative), then kept decimals.
    const int integerDigits = exponent + 1;
    const int kept = integerDigits + decimals;
    if (kept < kSignificantDigits) {
        const bool roundUp = digits[1 + kept] >= '5';
        count = 1 + kept;
        if (roundUp) {
            int i = count - 1;
            while (digits[i] == '9') digits[i--] = '0';
            ++digits[i];
        }
    }

    const bool carried = digits[0] != '0';
    const char* first = carried ? digits : digits + 1;
    const int wholeDigits = integerDigits + (carried ? 1 : 0);
    const int available = count - (carried ? 0 : 1);
    // Whole part: pad with zeros when the 15 digits end before the decimal point.
    for (int i = 0; i < wholeDigits; ++i) out.push_back(i < available ? first[i] : '0');
    int fractionEnd = available;
    while (fractionEnd > wholeDigits && first[fractionEnd - 1] == '0') --fractionEnd;
    if (fractionEnd > wholeDigits) {
        out.push_back('.');
        out.append(first + wholeDigits, first + fractionEnd);
    }
}

}  // namespace

const std::array<std::string, 5> NumberFormatUtility::Suffixes{
    std::string(kSuffixes[0]), std::string(kSuffixes[1]), std::string(kSuffixes[2]),
    std::string(kSuffixes[3]), std::string(kSuffixes[4])};

std::string NumberFormatUtility::ToCompactString(std::int64_t value) {
    // Two's-complement negation without overflow: the most negative value maps to itself, stays
    // negative and so takes the plain-decimal branch.
    const auto magnitude = static_cast<std::int64_t>(
        value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value));
    if (magnitude < 1000) return plainDecimal(value);

    double a = static_cast<double>(magnitude);
    int suffix = 0;
    while (suffix < kLastSuffix) {
        a /= 1000.0;
        ++suffix;
        if (a < 1000.0) break;
    }
    const int decimals = a >= 100.0 ? 0 : a >= 10.0 ? 1 : 2;

    std::string out;
    out.reserve(16);
    if (value < 0) out.push_back('-');
    appendRounded(out, a, decimals);
    out.append(kSuffixes[static_cast<std::size_t>(suffix)]);
    return out;
}

}  // namespace game
