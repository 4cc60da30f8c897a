#pragma once
// Compact text for the numbers shown to the player: 1500 -> "1.5K", 2340000 -> "2.34M".
#include <array>
#include <cstdint>
#include <string>

namespace game {

struct NumberFormatUtility {
    // Index i stands for a factor of 1000^i: "", "K", "M", "B", "T". Nothing beyond "T".
    static const std::array<std::string, 5> Suffixes;

    // Below 1000 in magnitude: plain decimal digits. Otherwise the magnitude is divided by 1000
    // (one to four times) and shown with no decimals from 100 up, one from 10 up, else two;
    // the pattern is chosen before rounding, so 999999 reads "1000K". Rounding takes the
    // quotient to 15 significant digits, then rounds halves away from zero (1005 -> "1.01K").
    // Locale-independent: "." as separator, no grouping, trailing fraction zeros dropped.
    // The most negative value has no positive counterpart and comes back in full decimal.
    static std::string ToCompactString(std::int64_t value);
};

}  // namespace game
