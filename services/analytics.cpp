/*
 * Converts between the service's values and their text. Configuration values are held as text, so
 * configText writes a default in a form that the ConfigValue readers can parse again. Those
 * readers report no errors: text they cannot use comes back as false or 0.
 */
#include "services/analytics.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace services {

std::string_view toString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "UnavailableOther";
}

std::string toText(DateTime time) {
    // Rounding down rather than toward zero keeps the time of day non-negative before the epoch:
    // one second before it reads 1969-12-31 23:59:59.
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{time - day};
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02u-%02u %02ld:%02ld:%02ld",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long>(clock.hours().count()),
                  static_cast<long>(clock.minutes().count()),
                  static_cast<long>(clock.seconds().count()));
    return text.data();
}

bool ConfigValue::parseConfigBoolean(std::string_view text) {
    std::string lower(text);
    // Taking the character as unsigned matters, since tolower is undefined for negative values
    // other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::string_view, 6> kTrue{"1", "true", "t", "yes", "y", "on"};
    // The whole text must match, so "TRUE" is true but " true" with a leading space is false.
    return std::find(kTrue.begin(), kTrue.end(), lower) != kTrue.end();
}

std::int64_t ConfigValue::longValue() const {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text_.data(), text_.data() + text_.size(), value);
    // Both tests are needed: "12abc" parses as 12 but stops early, and an overflowing number sets
    // the error. Each gives 0, as do "", "+5" and "2.5".
    return error == std::errc{} && end == text_.data() + text_.size() ? value : 0;
}

double ConfigValue::doubleValue() const {
    if (text_.empty()) return 0;
    char* end = nullptr;
    const double value = std::strtod(text_.c_str(), &end);
    // Trailing characters make the result 0, as in "0.5x". Unlike longValue, leading spaces and a
    // plus sign are accepted, because strtod takes them.
    return end == text_.c_str() + text_.size() ? value : 0;
}

std::string configText(const ConfigDefault& value) {
    struct Visitor {
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            std::array<char, 32> text{};
            // Writes the shortest text that reads back as the same double, so 0.5 gives "0.5" and
            // 1.0 gives "1", which longValue can read too. No terminator is written, hence the
            // length taken from result.ptr.
            const auto result = std::to_chars(text.data(), text.data() + text.size(), d);
            return std::string(text.data(), result.ptr);
        }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace services
