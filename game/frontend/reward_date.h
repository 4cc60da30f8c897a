#pragma once
// The daily reward's date text: a local date and time of day, whole seconds, in the general
// date-and-time form of the en-US locale, "M/d/yyyy h:mm:ss AM|PM" ("12/23/2026 9:57:39 PM").
// One function writes it and one reads it back, so a stored date always round-trips; anything
// the writer could not have produced (a field out of range, another layout, trailing text) is
// refused rather than guessed at.
//
// Times are local wall-clock times (std::chrono::local_seconds): differences between them are
// differences on the clock face, as the reward compares them.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/wall_clock.h"

namespace game {

using LocalTime = std::chrono::local_seconds;

// The local date and time the clock shows now.
LocalTime LocalNow(const engine::WallClock& clock);

std::string FormatRewardDate(LocalTime time);
// nullopt for any text FormatRewardDate could not have written.
std::optional<LocalTime> ParseRewardDate(std::string_view text);

}  // namespace game
