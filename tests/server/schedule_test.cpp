/*
 * Checks how issues, a date with a sequence from 1 to 120, map to draw times and back. dueUnix
 * gives an issue's time and latestDueAt the newest issue due at a moment, so the tests probe both
 * at the exact second and one second before. The daily schedule has fixed times of day in the
 * lottery's time zone, while the paced one counts at a constant interval from an anchor issue.
 */
#include "server/draw_schedule.h"
#include "server/lottery_time.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;
using server::DrawSchedule;
using server::Issue;

constexpr int kOffset = 480; // UTC+8

sys_days day(int y, int m, int d) {
    // std::chrono::day is spelled out because this function's own name hides the chrono type.
    return sys_days{year_month_day{year{y}, month{unsigned(m)}, std::chrono::day{unsigned(d)}}};
}

int64_t localUnix(sys_days date, int hour, int minute, int second) {
    return server::unixOfLocal(date, hour * 3600 + minute * 60 + second, kOffset);
}

TEST(DailySchedule, DrawsInThreeBandsEndingAtMidnight) {
    const auto schedule = DrawSchedule::daily(kOffset);
    // The rows sit at the band edges: steps of five minutes up to 23, ten minutes from 24 to 96,
    // then five again. Issue 120 keeps its day's date though it falls at 00:00 of the next.
    const struct {
        int sequence;
        const char* time;
    } cases[] = {
        {1, "2017-02-04 00:05:00"},  {2, "2017-02-04 00:10:00"},   {23, "2017-02-04 01:55:00"},
        {24, "2017-02-04 10:00:00"}, {25, "2017-02-04 10:10:00"},  {96, "2017-02-04 22:00:00"},
        {97, "2017-02-04 22:05:00"}, {119, "2017-02-04 23:55:00"}, {120, "2017-02-05 00:00:00"},
    };
    for (const auto& c : cases) {
        const Issue issue{day(2017, 2, 4), c.sequence};
        EXPECT_EQ(server::localTimeText(schedule.dueUnix(issue), kOffset), c.time) << c.sequence;
    }
}

TEST(DailySchedule, EveryIssueIsTheLatestFromItsTimeUntilTheNextOne) {
    const auto schedule = DrawSchedule::daily(kOffset);
    // The last day of a year, so 120 hands over to 001 of the next year.
    for (int sequence = 1; sequence <= server::kDrawsPerDay; ++sequence) {
        const Issue issue{day(2025, 12, 31), sequence};
        const int64_t due = schedule.dueUnix(issue);
        EXPECT_EQ(schedule.latestDueAt(due), issue) << sequence;
        EXPECT_EQ(schedule.latestDueAt(schedule.dueUnix(issue.next()) - 1), issue) << sequence;
        // For sequence 1 this is 120 of 30 December, due at midnight.
        EXPECT_EQ(schedule.latestDueAt(due - 1), issue.advancedBy(-1)) << sequence;
    }
    EXPECT_EQ(schedule.latestDueAt(localUnix(day(2026, 1, 1), 0, 4, 59)), (Issue{day(2025, 12, 31), 120}));
    // 023 came at 01:55 and 024 waits until 10:00.
    EXPECT_EQ(schedule.latestDueAt(localUnix(day(2026, 1, 1), 9, 59, 59)), (Issue{day(2026, 1, 1), 23}));
}

TEST(DailySchedule, ReadsTheClockInTheLotteryTimeZone) {
    // 2017-02-04 02:00 UTC is 10:00 in UTC+8 (issue 024) and 21:00 the day before in UTC-5.
    const int64_t moment = server::unixOfLocal(day(2017, 2, 4), 2 * 3600, 0);
    EXPECT_EQ(DrawSchedule::daily(480).latestDueAt(moment), (Issue{day(2017, 2, 4), 24}));
    // 21:00 is 66 ten-minute steps after 024 at 10:00, hence 90.
    EXPECT_EQ(DrawSchedule::daily(-300).latestDueAt(moment), (Issue{day(2017, 2, 3), 90}));
    EXPECT_EQ(server::localTimeText(moment, 480), "2017-02-04 10:00:00");
}

TEST(PacedSchedule, KeepsCountingOneToOneHundredTwentyThenTheNextDate) {
    const Issue anchor{day(2017, 2, 4), 118};
    auto schedule = DrawSchedule::paced(3, anchor, 1'000'000, kOffset);
    EXPECT_EQ(schedule.dueUnix(anchor), 1'000'000);
    // Three steps of 3 seconds after 118: 119, 120, then 001.
    EXPECT_EQ(schedule.dueUnix((Issue{day(2017, 2, 5), 1})), 1'000'009);
    EXPECT_EQ(schedule.latestDueAt(1'000'008), (Issue{day(2017, 2, 4), 120}));
    EXPECT_EQ(schedule.latestDueAt(1'000'009), (Issue{day(2017, 2, 5), 1}));
    // Before the anchor the count must round down, to 117 due at 999'997; truncating -1/3 to 0
    // would give 118.
    EXPECT_EQ(schedule.latestDueAt(999'999), (Issue{day(2017, 2, 4), 117}));

    // A draw made early: the ones after it follow it at the interval.
    schedule.moveOn(Issue{day(2017, 2, 5), 2}, 1'000'004);
    // 002 was due at 1'000'012; its early time becomes the new base, so 003 comes at 1'000'004 +
    // 3.
    EXPECT_EQ(schedule.dueUnix((Issue{day(2017, 2, 5), 3})), 1'000'007);
}

TEST(DailySchedule, KeepsItsTimesWhenADrawIsMadeEarly) {
    auto schedule = DrawSchedule::daily(kOffset);
    const Issue next{day(2017, 2, 4), 30};
    const int64_t before = schedule.dueUnix(next);
    // 030 is due at 11:00, so this makes 029 at 10:10 instead of 10:50.
    schedule.moveOn(Issue{day(2017, 2, 4), 29}, before - 3000);
    EXPECT_EQ(schedule.dueUnix(next), before);
}

TEST(IssueNumbers, ReadAndWriteTheirTextForms) {
    const Issue issue{day(2017, 2, 4), 53};
    EXPECT_EQ(issue.number(), "20170204053");
    EXPECT_EQ(server::issueFromTexts("20170204", "053"), issue);
    EXPECT_EQ((Issue{day(2017, 2, 4), 1}).advancedBy(-1), (Issue{day(2017, 2, 3), 120}));
    EXPECT_EQ((Issue{day(2017, 2, 4), 1}).issuesUntil(Issue{day(2017, 2, 6), 1}), 240);
    // Both texts have a fixed width, eight digits and three, and must name a real date and a
    // sequence from 1 to 120.
    for (const auto& [date, sequence] : {std::pair{"20170204", "000"},
                                         {"20170204", "121"},
                                         {"20170230", "001"},
                                         {"2017024", "001"},
                                         {"20170204", "53"},
                                         {"2017020a", "001"}}) {
        EXPECT_FALSE(server::issueFromTexts(date, sequence)) << date << " " << sequence;
    }
}

TEST(IssueNumbers, DayParametersWithAndWithoutLeadingZeros) {
    EXPECT_EQ(server::parseDashedDate("2017-2-4"), day(2017, 2, 4));
    EXPECT_EQ(server::parseDashedDate("2017-02-04"), day(2017, 2, 4));
    EXPECT_EQ(server::parseDashedDate("2024-2-29"), day(2024, 2, 29));
    // The year needs four digits, month and day take one or two, and nothing may follow.
    for (const char* bad : {"", "2017-2-30", "2023-2-29", "2017/2/4", "17-2-4", "2017-2-4x", "2017-2-",
                            "2017-002-4", "2017-13-1", "-2017-2-4"}) {
        EXPECT_FALSE(server::parseDashedDate(bad)) << bad;
    }
}

} // namespace
