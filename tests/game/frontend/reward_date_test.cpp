// The daily reward's date text: written as the en-US general date and time, read back exactly,
// and anything else refused.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/time.h"
#include "engine/core/wall_clock.h"
#include "game/frontend/reward_date.h"

namespace {

namespace chr = std::chrono;
using game::FormatRewardDate;
using game::LocalTime;
using game::ParseRewardDate;

// Builds a clock face from its parts, with the hour from 0 to 23. local_days carries no time zone,
// so no offset enters the value.
LocalTime at(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return chr::local_days{chr::year{y} / mo / d} + chr::hours{h} + chr::minutes{mi} +
           chr::seconds{s};
}

TEST(RewardDate, WritesTheGeneralDateAndTimeAndReadsItBack) {
    struct Case {
        LocalTime time;
        const char* text;
    };
    // The rows sit on the turns of the 12-hour clock: hour 0 is written as 12 AM, 12 stays 12 PM
    // and 13 becomes 1 PM. Month, day and hour have no leading zero, minutes and seconds have two
    // digits.
    const Case cases[] = {
        {at(2026, 12, 23, 21, 57, 39), "12/23/2026 9:57:39 PM"},
        {at(2026, 1, 5, 0, 0, 0), "1/5/2026 12:00:00 AM"},
        {at(2026, 1, 5, 12, 0, 5), "1/5/2026 12:00:05 PM"},
        {at(2028, 2, 29, 11, 59, 59), "2/29/2028 11:59:59 AM"},
        {at(2026, 7, 4, 13, 1, 0), "7/4/2026 1:01:00 PM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatRewardDate(c.time), c.text);
        EXPECT_EQ(ParseRewardDate(c.text), c.time);
    }
}

// The texts miss a part, leave a range, have the wrong number of digits or carry extra characters.
// 2026 has no 29 February, and 30 February fails even in the leap year 2028. Hours 0 and 13 lie
// outside 1 to 12, and "1:0:00" lacks the padded minute.
TEST(RewardDate, RefusesWhatItCouldNotHaveWritten) {
    for (const char* text : {"",
                             "garbage",
                             "12/23/2026",
                             "12/23/2026 9:57:39",
                             "13/1/2026 1:00:00 PM",
                             "0/1/2026 1:00:00 PM",
                             "2/29/2026 1:00:00 PM",
                             "2/30/2028 1:00:00 PM",
                             "1/1/2026 0:00:00 AM",
                             "1/1/2026 13:00:00 PM",
                             "1/1/2026 1:60:00 PM",
                             "1/1/2026 1:00:60 PM",
                             "1/1/2026 1:0:00 PM",
                             "1/1/26 1:00:00 PM",
                             "1/1/2026 1:00:00 PM junk",
                             "1/1/2026 1:00:00 PMX",
                             " 1/1/2026 1:00:00 PM",
                             "1/1/2026  1:00:00 PM",
                             "1/1/2026 1:00:00 pm",
                             "-1/1/2026 1:00:00 PM",
                             "123/1/2026 1:00:00 PM",
                             "2026-12-23T21:57:39Z"}) {
        EXPECT_EQ(ParseRewardDate(text), std::nullopt) << '"' << text << '"';
    }
}

TEST(RewardDate, NowIsTheClockFaceOfLocalTime) {
    engine::Time time;
    engine::WallClock clock(time);
    // 02:57:39 UTC on the 24th less five hours is 21:57:39 on the 23rd, so the date has to roll
    // back along with the hour.
    clock.startAt(chr::sys_days{chr::year{2026} / 12 / 24} + chr::hours{2} + chr::minutes{57} +
                  chr::seconds{39});
    clock.setLocalOffset(chr::hours{-5});
    EXPECT_EQ(game::LocalNow(clock), at(2026, 12, 23, 21, 57, 39));
}

}  // namespace
