/*
 * Turns instants into calendar fields and text, and text back into instants. now() is the source
 * for utc() and local(): the system clock or, after startAt(), the given instant plus the whole
 * unscaled seconds passed since. Both hand it with a UTC offset to calendar(), which format() also
 * uses. parse() and format() touch no clock state.
 */
#include "engine/core/wall_clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/core/regex.h"

namespace engine {

namespace chr = std::chrono;

namespace {

// Adds the offset first and splits the sum as if it were UTC: 23:30 with +2 h gives 01:30 on the
// next day. floor rounds towards the past, so one second before 1970 is 23:59:59 on 31 December
// 1969 rather than a negative time of day.
CalendarTime calendar(WallClock::Instant instant, chr::seconds offset) {
    const auto shifted = instant + offset;
    const auto day = chr::floor<chr::days>(shifted);
    const chr::year_month_day ymd{day};
    const chr::hh_mm_ss time{shifted - day};
    CalendarTime out;
    out.year = static_cast<int>(ymd.year());
    out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    out.hour = static_cast<int>(time.hours().count());
    out.minute = static_cast<int>(time.minutes().count());
    out.second = static_cast<int>(time.seconds().count());
    out.weekday = static_cast<int>(chr::weekday{day}.c_encoding());
    out.utcOffsetSeconds = static_cast<int>(offset.count());
    return out;
}

// The process time zone's offset from UTC at that instant (summer time included).
chr::seconds systemOffset(WallClock::Instant instant) {
    const std::time_t t = chr::system_clock::to_time_t(instant);
    std::tm local{};
    if (!::localtime_r(&t, &local)) return chr::seconds{0};
    return chr::seconds{local.tm_gmtoff};
}

}  // namespace

chr::year_month_day CalendarTime::date() const {
    return chr::year{year} / chr::month{static_cast<unsigned>(month)} /
           chr::day{static_cast<unsigned>(day)};
}

WallClock::Instant WallClock::now() const {
    if (!start_) return chr::floor<chr::seconds>(chr::system_clock::now());
    // Frame times add up with rounding errors; the 1e-6 lets a sum of 2.9999999 count as 3 whole
    // seconds.
    const double elapsed = std::floor(time_.unscaledTime - start_->unscaledTime + 1e-6);
    return start_->instant + chr::seconds{static_cast<long long>(elapsed)};
}

CalendarTime WallClock::utc() const {
    return calendar(now(), chr::seconds{0});
}

CalendarTime WallClock::local() const {
    // Read once, so the offset and the fields belong to the same moment, even at a summer time
    // change.
    const Instant instant = now();
    return calendar(instant, localOffset_ ? *localOffset_ : systemOffset(instant));
}

void WallClock::startAt(Instant instant) {
    start_ = Start{instant, time_.unscaledTime};
}

std::optional<WallClock::Instant> WallClock::parse(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Instant> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Compiled once, on the first call. Group 7 is the zone; groups 8 to 10 match only with a
    // numeric offset, so they are read after the test for Z, as stoi throws on empty text.
    static const std::regex pattern(
        R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(Z|([+-])(\d{2}):(\d{2})))");
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_match(text.begin(), text.end(), m, pattern))
        return fail("expected a time like 2026-05-01T09:30:00Z (or with an offset, +02:00)");
    auto number = [&](int group) { return std::stoi(m[group].str()); };
    const chr::year_month_day date{chr::year{number(1)},
                                   chr::month{static_cast<unsigned>(number(2))},
                                   chr::day{static_cast<unsigned>(number(3))}};
    // The pattern checks digits alone, so 2026-02-30 gets this far.
    if (!date.ok()) return fail("there is no such date");
    const int hour = number(4), minute = number(5), second = number(6);
    if (hour > 23 || minute > 59 || second > 59) return fail("there is no such time of day");
    chr::seconds offset{0};
    if (m[7] != "Z") {
        const int offsetHours = number(9), offsetMinutes = number(10);
        if (offsetHours > 14 || offsetMinutes > 59) return fail("the UTC offset is out of range");
        offset = chr::hours{offsetHours} + chr::minutes{offsetMinutes};
        if (m[8] == "-") offset = -offset;
    }
    // The offset is how far local time is ahead of UTC, so it is subtracted: 11:30 at +02:00 is
    // 09:30 UTC.
    return chr::sys_days{date} + chr::hours{hour} + chr::minutes{minute} + chr::seconds{second} -
           offset;
}

std::string WallClock::format(Instant instant) {
    const CalendarTime t = calendar(instant, chr::seconds{0});
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

}  // namespace engine
