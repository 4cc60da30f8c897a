/*
 * Checks how configuration text reads as a boolean or a number, how default values turn into text
 * and how a date is printed. It works on plain values, with no world, thread or waiting.
 */
#include "services/analytics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using services::ConfigValue;
using services::ValueSource;

TEST(ConfigValue, BooleanViewFollowsTheServiceTextRules) {
    struct Case {
        const char* text;
        bool expected;
    };
    // Only 1, true, t, yes, y and on count as true, in upper or lower case. The whole text has to
    // match, so a space before or after "true" makes it false, and so does unknown text such as
    // "2" or "enabled".
    const Case cases[] = {
        {"1", true},   {"true", true},   {"TRUE", true},   {"True", true},   {"t", true},
        {"T", true},   {"yes", true},    {"YeS", true},    {"y", true},      {"on", true},
        {"ON", true},  {"0", false},     {"false", false}, {"FALSE", false}, {"f", false},
        {"no", false}, {"n", false},     {"off", false},   {"OfF", false},   {"", false},
        {"2", false},  {" true", false}, {"true ", false}, {"yess", false},  {"enabled", false},
        {"-1", false}, {"1.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConfigValue(c.text, ValueSource::RemoteValue).booleanValue(), c.expected)
            << "text '" << c.text << "'";
}

TEST(ConfigValue, NumberViewsReadZeroForTextThatIsNotANumber) {
    EXPECT_EQ(ConfigValue("42", ValueSource::RemoteValue).longValue(), 42);
    // A number followed by other characters is not read up to the point where it breaks: the
    // result is 0, not 4.
    EXPECT_EQ(ConfigValue("4x", ValueSource::RemoteValue).longValue(), 0);
    EXPECT_DOUBLE_EQ(ConfigValue("0.5", ValueSource::RemoteValue).doubleValue(), 0.5);
    EXPECT_DOUBLE_EQ(ConfigValue("half", ValueSource::RemoteValue).doubleValue(), 0.0);
    EXPECT_DOUBLE_EQ(ConfigValue("", ValueSource::StaticValue).doubleValue(), 0.0);
}

TEST(ConfigValue, DefaultsKeepTheirTextForm) {
    EXPECT_EQ(services::configText(true), "true");
    EXPECT_EQ(services::configText(std::int64_t{5}), "5");
    // The short form is expected, without the padding of std::to_string, which would give
    // "0.500000".
    EXPECT_EQ(services::configText(0.5), "0.5");
    EXPECT_EQ(services::configText(std::string("x")), "x");
}

TEST(DateTimeText, ReadsAsDateAndTimeOfDay) {
    using namespace std::chrono;
    // Single-digit month, day, hour and second show that each is filled up to two digits.
    const services::DateTime time = sys_days{2026y / May / 1} + 9h + 30min + 5s;
    EXPECT_EQ(services::toText(time), "2026-05-01 09:30:05");
}

}  // namespace
