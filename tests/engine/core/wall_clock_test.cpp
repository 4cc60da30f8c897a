// The wall clock: parsing the instants a command line gives, a replaced clock that advances with
// the frames across midnight, UTC and local readings.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <string>

#include "engine/core/wall_clock.h"
#include "engine/core/world.h"

namespace {

using engine::CalendarTime;
using engine::WallClock;
namespace chr = std::chrono;

// Parses a text the caller knows to be valid. A refusal fails the test without stopping it and
// names the text. The default instant is then returned, so an empty optional is never
// dereferenced.
WallClock::Instant at(const char* text) {
    const auto instant = WallClock::parse(text);
    EXPECT_TRUE(instant) << text;
    return instant.value_or(WallClock::Instant{});
}

TEST(WallClock, ParsesUtcAndOffsetTimesToTheSameInstant) {
    const auto instant = at("2026-05-01T09:30:00Z");
    EXPECT_EQ(instant.time_since_epoch(), chr::seconds{1777627800});
    EXPECT_EQ(at("2026-05-01T11:30:00+02:00"), instant);
    // The sign of an offset covers its minutes too: 04:00 at -05:30 is 04:00 plus 5 h 30 min, or
    // 09:30 UTC. Adding the hours but subtracting the minutes would give 08:30.
    EXPECT_EQ(at("2026-05-01T04:00:00-05:30"), instant);
    EXPECT_EQ(WallClock::format(instant), "2026-05-01T09:30:00Z");
    EXPECT_EQ(WallClock::format(at("2028-02-29T23:59:59Z")), "2028-02-29T23:59:59Z");
}

TEST(WallClock, RefusesWhatIsNotAnInstantWithAReason) {
    // The texts break the form first (no zone, a space for the T, no seconds, text before or
    // after), then the ranges: 2026 is no leap year, and hour 24, second 60 and offset +15:00 are
    // all refused.
    for (const char* bad :
         {"", "tomorrow", "2026-05-01", "2026-05-01T09:30:00", "2026-05-01 09:30:00Z",
          "2026-05-01T09:30Z", "2026-05-01T09:30:00Zjunk", " 2026-05-01T09:30:00Z",
          "2026-02-29T09:30:00Z", "2026-13-01T09:30:00Z", "2026-04-31T09:30:00Z",
          "2026-05-01T24:00:00Z", "2026-05-01T09:60:00Z", "2026-05-01T09:30:60Z",
          "2026-05-01T09:30:00+15:00", "2026-05-01T09:30:00+02"}) {
        std::string error;
        EXPECT_FALSE(WallClock::parse(bad, &error)) << "'" << bad << "'";
        EXPECT_FALSE(error.empty()) << "'" << bad << "'";
    }
}

TEST(WallClock, AReplacedClockAdvancesWithTheFramesAcrossMidnightEvenWhenPaused) {
    engine::World world;
    world.step(5.0f / 60);  // time before the clock is set does not count
    world.wallClock().startAt(at("2026-12-31T23:59:58Z"));
    world.time().timeScale = 0;  // a pause menu: the calendar goes on
    EXPECT_EQ(WallClock::format(world.wallClock().now()), "2026-12-31T23:59:58Z");

    const CalendarTime before = world.wallClock().utc();
    EXPECT_EQ(before.date(), chr::year{2026} / 12 / 31);
    EXPECT_EQ(before.weekday, 4);  // a Thursday
    int framesToMidnight = 0;
    // The cap turns a clock that stands still into a failed count instead of an endless loop.
    while (world.wallClock().utc().year == 2026 && framesToMidnight < 1000) {
        world.step(1.0f / 60);
        ++framesToMidnight;
    }
    // Two seconds at 60 frames each make 120. The fractions of a second must add up between
    // frames: cutting each step to 16 ms would need 125.
    EXPECT_EQ(framesToMidnight, 120);
    const CalendarTime after = world.wallClock().utc();
    EXPECT_EQ(after, (CalendarTime{2027, 1, 1, 0, 0, 0, 5, 0}));
}

TEST(WallClock, LocalTimeFollowsAFixedOffsetOrTheProcessTimeZone) {
    engine::World world;
    WallClock& clock = world.wallClock();
    clock.startAt(at("2026-05-01T22:30:00Z"));

    clock.setLocalOffset(chr::hours{9});
    // 22:30 UTC plus nine hours is 07:30 the next day, so date and weekday move along with the
    // hour. The last field is the offset in seconds.
    EXPECT_EQ(clock.local(), (CalendarTime{2026, 5, 2, 7, 30, 0, 6, 9 * 3600}));
    EXPECT_EQ(clock.utc(), (CalendarTime{2026, 5, 1, 22, 30, 0, 5, 0}));
    clock.setLocalOffset(chr::hours{-3});
    EXPECT_EQ(clock.local().hour, 19);

    clock.setLocalOffset(std::nullopt);
    const char* saved = ::getenv("TZ");
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    const std::optional<std::string> savedTz = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("TZ", "PACE-02", 1);  // POSIX: two hours east of UTC
    ::tzset();
    // Read while the test zone is in force but compared only after the old one is back. A variable
    // that was unset is removed again, since an empty TZ is not the same as none.
    const CalendarTime local = clock.local();
    if (savedTz)
        ::setenv("TZ", savedTz->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    EXPECT_EQ(local, (CalendarTime{2026, 5, 2, 0, 30, 0, 6, 2 * 3600}));
}

TEST(WallClock, ByDefaultItReadsTheSystemClock) {
    engine::World world;
    EXPECT_FALSE(world.wallClock().replaced());
    const auto system = chr::floor<chr::seconds>(chr::system_clock::now());
    const auto read = world.wallClock().now();
    EXPECT_LE(chr::abs(read - system), chr::seconds{2});
    world.wallClock().startAt(at("2000-01-01T00:00:00Z"));
    world.wallClock().useSystemClock();
    // Compared with the reading from the start of the test. Had the year 2000 stayed in force, the
    // difference would be decades.
    EXPECT_LE(chr::abs(world.wallClock().now() - system), chr::seconds{2});
}

}  // namespace
