// The server's schedule: the lottery calendar's times, or the demonstration pace.
#include "server/lottery/draw_schedule.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;
using draws::Issue;
using server::DrawSchedule;

constexpr int kOffset = 480; // UTC+8

sys_days day(int y, int m, int d) {
    return sys_days{year_month_day{year{y}, month{unsigned(m)}, std::chrono::day{unsigned(d)}}};
}

draws::LotteryCalendar standardCalendar() {
    return draws::LotteryCalendar(draws::Timetable::standard(), kOffset);
}

TEST(PacedSchedule, KeepsCountingOneToOneHundredTwentyThenTheNextDate) {
    const Issue anchor{day(2017, 2, 4), 118};
    auto schedule = DrawSchedule::paced(3, anchor, 1'000'000, standardCalendar());
    EXPECT_EQ(schedule.dueUnix(anchor), 1'000'000);
    EXPECT_EQ(schedule.dueUnix((Issue{day(2017, 2, 5), 1})), 1'000'009);
    EXPECT_EQ(schedule.latestDueAt(1'000'008), (Issue{day(2017, 2, 4), 120}));
    EXPECT_EQ(schedule.latestDueAt(1'000'009), (Issue{day(2017, 2, 5), 1}));
    EXPECT_EQ(schedule.latestDueAt(999'999), (Issue{day(2017, 2, 4), 117}));

    // A draw made early: the ones after it follow it at the interval.
    schedule.moveOn(Issue{day(2017, 2, 5), 2}, 1'000'004);
    EXPECT_EQ(schedule.dueUnix((Issue{day(2017, 2, 5), 3})), 1'000'007);
}

TEST(DailySchedule, KeepsItsTimesWhenADrawIsMadeEarly) {
    auto schedule = DrawSchedule::daily(standardCalendar());
    const Issue next{day(2017, 2, 4), 30};
    const int64_t before = schedule.dueUnix(next);
    EXPECT_EQ(before, standardCalendar().dueUnix(next));
    schedule.moveOn(Issue{day(2017, 2, 4), 29}, before - 3000);
    EXPECT_EQ(schedule.dueUnix(next), before);
}

} // namespace
