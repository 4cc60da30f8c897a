#include "game/progression/number_format_utility.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace game {
namespace {

struct CompactCase {
    std::int64_t value;
    const char* text;
};

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

TEST(NumberFormatUtilityTest, CompactTextOfTheReferenceValuesAndBoundaries) {
    const CompactCase cases[] = {
        // The reference table.
        {0, "0"},
        {999, "999"},
        {-999, "-999"},
        {1000, "1K"},
        {1005, "1.01K"},  // 1.00499999... reduced to 15 digits is 1.005, a half that rounds up
        {1234, "1.23K"},
        {1500, "1.5K"},
        {9999, "10K"},
        {10049, "10K"},
        {10050, "10.1K"},
        {12345, "12.3K"},
        {123456, "123K"},
        {999499, "999K"},
        {999999, "1000K"},  // pattern chosen before rounding: the suffix stays
        {1000000, "1M"},
        {1234567, "1.23M"},
        {-1500, "-1.5K"},
        {2147483647, "2.15B"},
        {1000000000000, "1T"},
        {1000000000000000, "1000T"},
        {kInt64Max, "9223372T"},
        // Boundaries of the patterns and of the rounding.
        {99950, "100K"},
        {99949, "99.9K"},
        {1001, "1K"},  // a bare separator is dropped with its zeros
        {1010, "1.01K"},
        {1100, "1.1K"},
        {1995, "2K"},
        {9995, "10K"},
        {100000, "100K"},
        {999500, "1000K"},
        {-999999, "-1000K"},
        {-99950, "-100K"},
        {-2147483648, "-2.15B"},
        {1000000000, "1B"},
        {999999999999999, "1000T"},
        {1000000000000000000, "1000000T"},
        {-kInt64Max, "-9223372T"},
        // No positive counterpart: the magnitude wraps to itself and reads as below 1000.
        {kInt64Min, "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberFormatUtility::ToCompactString(c.value), c.text) << "value " << c.value;
    }
}

TEST(NumberFormatUtilityTest, BelowAThousandIsPlainDecimal) {
    for (std::int64_t v = -999; v <= 999; ++v) {
        ASSERT_EQ(NumberFormatUtility::ToCompactString(v), std::to_string(v));
    }
}

TEST(NumberFormatUtilityTest, SuffixTable) {
    EXPECT_EQ(NumberFormatUtility::Suffixes, (std::array<std::string, 5>{"", "K", "M", "B", "T"}));
}

}  // namespace
}  // namespace game
