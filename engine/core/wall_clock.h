#pragma once
// The calendar clock: what code asks for the date and the time of day (a daily reward, a
// "come back tomorrow"), in UTC or in the device's local time. By default it reads the system
// clock. startAt() replaces it (tests, the --now option): from then on it shows that instant plus
// the world's unscaled time since the call, the sum of its frame times. Headless and fixed-step
// runs therefore pass midnight at the same frame every time, and a windowed run follows the real
// time (frames longer than a third of a second count a third); a time scale of 0 (a pause menu)
// does not stop the calendar.
//
// Local time uses the process's time zone (TZ) unless a test fixes the offset.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/time.h"

namespace engine {

// A date and time of day as a clock face shows them.
struct CalendarTime {
    int year = 1970;
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int hour = 0;     // 0..23
    int minute = 0;   // 0..59
    int second = 0;   // 0..59
    int weekday = 4;  // 0 Sunday .. 6 Saturday
    int utcOffsetSeconds = 0;
    bool operator==(const CalendarTime&) const = default;
    // The calendar day alone, for "is it another day" checks.
    std::chrono::year_month_day date() const;
};

class WallClock {
public:
    using Instant = std::chrono::sys_seconds;

    explicit WallClock(const Time& time) : time_(time) {}

    Instant now() const;
    CalendarTime utc() const;
    CalendarTime local() const;

    // From now on the clock shows `instant`, advancing with the world's unscaled time.
    void startAt(Instant instant);
    // Back to the system clock.
    void useSystemClock() { start_.reset(); }
    bool replaced() const { return start_.has_value(); }

    // Local time at this fixed offset from UTC instead of the process's time zone (tests).
    void setLocalOffset(std::optional<std::chrono::seconds> offset) { localOffset_ = offset; }

    // "2026-05-01T09:30:00Z" or with an offset, "2026-05-01T11:30:00+02:00" (the same instant).
    // nullopt, with the reason in `error`, for anything else or a date that does not exist.
    static std::optional<Instant> parse(std::string_view text, std::string* error = nullptr);
    // "2026-05-01T09:30:00Z"
    static std::string format(Instant instant);

private:
    struct Start {
        Instant instant;
        double unscaledTime;  // the world's unscaled time when the clock was set
    };
    const Time& time_;
    std::optional<Start> start_;
    std::optional<std::chrono::seconds> localOffset_;
};

}  // namespace engine
