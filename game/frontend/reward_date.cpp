/*
 * Local times pass between the clock, a count of seconds and the stored text. The writer and the
 * reader must change together, since the reader takes the fields in the written order and gives up
 * at the first mismatch.
 */
#include "game/frontend/reward_date.h"

#include <charconv>
#include <cstdio>

namespace game {

namespace chr = std::chrono;

LocalTime LocalNow(const engine::WallClock& clock) {
    const engine::CalendarTime t = clock.local();
    return chr::local_days{t.date()} + chr::hours{t.hour} + chr::minutes{t.minute} +
           chr::seconds{t.second};
}

std::string FormatRewardDate(LocalTime time) {
    // Rounding down, not towards zero, keeps the time of day non-negative even for dates before
    // 1970.
    const auto day = chr::floor<chr::days>(time);
    const chr::year_month_day date{day};
    const chr::hh_mm_ss clock{time - day};
    const int hour = static_cast<int>(clock.hours().count());
    // Hours 0 and 12 both show as 12, told apart by AM and PM; 13 shows as 1.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    char text[48];
    std::snprintf(text, sizeof text, "%u/%u/%04d %d:%02d:%02d %s",
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(date.year()), hour12, static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), hour < 12 ? "AM" : "PM");
    return text;
}

namespace {

// Reads `minDigits` to `maxDigits` decimal digits from the front of `text`, then `separator`;
// consumes what it read.
bool readNumber(std::string_view& text, int minDigits, int maxDigits, char separator, int& out) {
    // Counting may go one past maxDigits so that a field that is too long is noticed: "123" with a
    // limit of 2 counts 3 and is refused.
    int digits = 0;
    while (digits < static_cast<int>(text.size()) && digits < maxDigits + 1 &&
           text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits < minDigits || digits > maxDigits) return false;
    std::from_chars(text.data(), text.data() + digits, out);
    text.remove_prefix(digits);
    if (text.empty() || text.front() != separator) return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

std::optional<LocalTime> ParseRewardDate(std::string_view text) {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    // Each call leaves the text at the next field, so the order matters. Afterwards only the AM or
    // PM mark may remain.
    if (!readNumber(text, 1, 2, '/', month) || !readNumber(text, 1, 2, '/', day) ||
        !readNumber(text, 4, 4, ' ', year) || !readNumber(text, 1, 2, ':', hour) ||
        !readNumber(text, 2, 2, ':', minute) || !readNumber(text, 2, 2, ' ', second))
        return std::nullopt;
    if (text != "AM" && text != "PM") return std::nullopt;
    if (hour < 1 || hour > 12 || minute > 59 || second > 59) return std::nullopt;
    const chr::year_month_day date{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                                   chr::day{static_cast<unsigned>(day)}};
    // This catches days the month lacks, such as 2/30.
    if (!date.ok()) return std::nullopt;
    // 12 AM becomes 0, 12 PM stays 12 and 9 PM becomes 21.
    const int hour24 = hour % 12 + (text == "PM" ? 12 : 0);
    return chr::local_days{date} + chr::hours{hour24} + chr::minutes{minute} + chr::seconds{second};
}

}  // namespace game
