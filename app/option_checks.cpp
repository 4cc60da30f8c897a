/*
 * Builds the CLI11 validators for option values and turns CLI11's parse errors into single
 * sentences. A validator returns an empty string to accept a value and a message to refuse it.
 * Those messages begin with "expects", which sentenceFor looks for when it joins them to the
 * option's name, so the wording here and the pattern there must change together.
 */
#include "app/option_checks.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/regex.h"

namespace app {
namespace {

// The whole text as a number of type T, or nothing (a sign, a space or a suffix left over).
template <class T>
bool readWhole(const std::string& text, T& value) {
    // from_chars skips no leading space and takes no plus sign. For "12s" it reads 12 but stops at
    // the s, short of `end`, so the text is refused; a value too large for T sets `error`.
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && stop == end && !text.empty();
}

template <class T>
CLI::Validator wholeNumberValidator(T min, T max) {
    const std::string bounds = std::to_string(min) + " to " + std::to_string(max);
    return CLI::Validator(
        [min, max, bounds](std::string& text) -> std::string {
            T value{};
            if (!readWhole(text, value) || value < min || value > max)
                return "expects a whole number from " + bounds + ", not '" + text + "'";
            // The validator receives the text by reference, so CLI11 converts this rewritten form
            // afterwards.
            text = std::to_string(value);
            return {};
        },
        bounds);
}

// 1000000 rather than 1e+06; fractions to six digits.
std::string shortNumber(double value) {
    // The "%.0f" branch prints at most 15 digits and a sign, which fits with room to spare.
    char text[32];
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

CLI::Validator wholeNumberIn(long long min, long long max) {
    return wholeNumberValidator(min, max);
}

CLI::Validator wholeNumberIn(std::uint64_t min, std::uint64_t max) {
    return wholeNumberValidator(min, max);
}

CLI::Validator numberIn(NumberRange range) {
    // With min 0 excluded, max 60 and unit "seconds" this gives "above 0 and up to 60 seconds".
    // The note goes only into the refusal, not into the validator's description.
    const std::string bounds =
        (range.minIncluded ? "from " + shortNumber(range.min) + " to "
                           : "above " + shortNumber(range.min) + " and up to ") +
        shortNumber(range.max) + (range.unit.empty() ? "" : " " + range.unit);
    const std::string said = bounds + (range.note.empty() ? "" : " (" + range.note + ")");
    return CLI::Validator(
        [range, said](std::string& text) -> std::string {
            double value = 0;
            // from_chars also reads "inf" and "nan" as doubles, hence the finiteness test.
            const bool inRange = readWhole(text, value) && std::isfinite(value) &&
                                 (range.minIncluded ? value >= range.min : value > range.min) &&
                                 value <= range.max;
            return inRange ? std::string{} : "expects a number " + said + ", not '" + text + "'";
        },
        bounds);
}

CLI::Validator oneOf(std::vector<std::string> words) {
    std::string listed;
    // Three words a, b, c are listed as "a, b or c" in the refusal and as "a|b|c" in the
    // description.
    for (std::size_t i = 0; i < words.size(); ++i)
        listed += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    std::string shown;
    for (const std::string& word : words) shown += (shown.empty() ? "" : "|") + word;
    return CLI::Validator(
        [words = std::move(words), listed](std::string& text) -> std::string {
            for (const std::string& word : words)
                if (text == word) return {};
            return "expects " + listed + ", not '" + text + "'";
        },
        shown);
}

std::string sentenceFor(const CLI::ParseError& error) {
    const std::string what = error.what();
    // Our checks' messages continue the option's name: "--frames: expects ..." drops the colon.
    static const std::regex checked(R"(^(-[^:\s]+): (expects .*)$)");
    static const std::regex missing(R"(^(-[^:\s]+): \d+ required .* missing$)");
    // Every option with a value is checked before it is converted, so only a flag given a
    // value (--headless=abc) fails its conversion.
    static const std::regex flagValue(R"(^Could not convert: (-\S+) = .*$)");
    // An error that fits none of the patterns is passed on in CLI11's own words.
    std::smatch m;
    if (std::regex_match(what, m, checked)) return m.str(1) + " " + m.str(2);
    if (std::regex_match(what, m, missing)) return m.str(1) + " needs a value";
    if (std::regex_match(what, m, flagValue)) return m.str(1) + " is a flag and takes no value";
    return what;
}

}  // namespace app
