// The lottery's calendar and time: issues, the timetable, lottery-local times and dates.
#include "draws/draw_watcher.h"
#include "draws/lottery_calendar.h"
#include "draws/lottery_time.h"

#include <array>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono;
using draws::Issue;
using draws::LotteryCalendar;
using draws::Timetable;

// Checks the conversions between an issue, its moment in Unix seconds and its written forms,
// mostly against literal values. A Timetable supplies the day's issue count and times, and a
// LotteryCalendar joins it to a date and a UTC offset in minutes. From there dueUnix leads from
// issue to moment and latestDueAt leads back. The calendar kStandard is constant and shared by the
// tests; others are built where a different zone or timetable is needed. The closing tests cover
// date and time parsing and the countdown text.
constexpr int kChinaMinutes = 480;
constexpr int64_t kNoonUtc = 1486209600; // 2017-02-04 12:00:00 UTC

// The chrono type is written as std::chrono::day because this function hides the shorter name. The
// date is not checked for validity.
sys_days day(int y, int m, int d) {
    return sys_days{year_month_day{year{y}, month{unsigned(m)}, std::chrono::day{unsigned(d)}}};
}

// Turns the clock time into seconds since local midnight, so 0:04:59 becomes 299, and leaves the
// zone to unixOfLocal.
int64_t localUnix(sys_days date, int hour, int minute, int second) {
    return draws::unixOfLocal(date, hour * 3600 + minute * 60 + second, kChinaMinutes);
}

const LotteryCalendar kStandard(Timetable::standard(), kChinaMinutes);

TEST(LotteryCalendar, DrawsInThreeBandsEndingAtMidnight) {
    EXPECT_EQ(kStandard.issuesPerDay(), 120);
    // The cases stand at the edges of the bands. Issues 1 to 23 come every 5 minutes up to 01:55,
    // 24 to 96 every 10 minutes from 10:00 to 22:00 (72 steps are 12 hours), and 97 to 120 every 5
    // minutes again. Issue 120 falls on 00:00 of the following date but still belongs to the day
    // before.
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
        EXPECT_EQ(draws::localTimeText(kStandard.dueUnix(issue), kChinaMinutes), c.time) << c.sequence;
    }
}

TEST(LotteryCalendar, EveryIssueIsTheLatestFromItsTimeUntilTheNextOne) {
    // The last day of a year, so 120 hands over to 001 of the next year.
    for (int sequence = 1; sequence <= kStandard.issuesPerDay(); ++sequence) {
        const Issue issue{day(2025, 12, 31), sequence};
        const int64_t due = kStandard.dueUnix(issue);
        EXPECT_EQ(kStandard.latestDueAt(due), issue) << sequence;
        // The last second before the next issue's time still belongs to this issue, so the
        // interval includes its start and excludes its end.
        EXPECT_EQ(kStandard.latestDueAt(kStandard.dueUnix(kStandard.next(issue)) - 1), issue) << sequence;
        // For sequence 1 the issue before is number 120 of the previous day, so this step also
        // covers the change of day backwards.
        EXPECT_EQ(kStandard.latestDueAt(due - 1), kStandard.advancedBy(issue, -1)) << sequence;
    }
    // Midnight alone does not start the new day's issues: until 00:05 the old day's 120 stays the
    // latest.
    EXPECT_EQ(kStandard.latestDueAt(localUnix(day(2026, 1, 1), 0, 4, 59)), (Issue{day(2025, 12, 31), 120}));
    // During the long break between 01:55 and 10:00, issue 23 remains the latest.
    EXPECT_EQ(kStandard.latestDueAt(localUnix(day(2026, 1, 1), 9, 59, 59)), (Issue{day(2026, 1, 1), 23}));
}

TEST(LotteryCalendar, ReadsTheClockInTheLotteryTimeZone) {
    // 2017-02-04 02:00 UTC is 10:00 in UTC+8 (issue 024) and 21:00 the day before in UTC-5.
    const int64_t moment = draws::unixOfLocal(day(2017, 2, 4), 2 * 3600, 0);
    EXPECT_EQ(LotteryCalendar(Timetable::standard(), 480).latestDueAt(moment), (Issue{day(2017, 2, 4), 24}));
    // At 21:00 eleven hours have passed since issue 24 at 10:00. At six issues an hour that is 66
    // more, giving 90.
    EXPECT_EQ(LotteryCalendar(Timetable::standard(), -300).latestDueAt(moment), (Issue{day(2017, 2, 3), 90}));
    EXPECT_EQ(draws::localTimeText(moment, 480), "2017-02-04 10:00:00");
}

TEST(LotteryCalendar, IssueNumbersReadAndWriteTheirTextForms) {
    const Issue issue{day(2017, 2, 4), 53};
    EXPECT_EQ(issue.number(), "20170204053");
    EXPECT_EQ(kStandard.issueFromTexts("20170204", "053"), issue);
    EXPECT_EQ(kStandard.issueFromNumber("20170204053"), issue);
    EXPECT_EQ(kStandard.advancedBy(Issue{day(2017, 2, 4), 1}, -1), (Issue{day(2017, 2, 3), 120}));
    // Two whole days of 120 issues; the count goes by issues, not by elapsed time.
    EXPECT_EQ(kStandard.issuesUntil(Issue{day(2017, 2, 4), 1}, Issue{day(2017, 2, 6), 1}), 240);
    // The first pair is spelled out because it gives the list its element type. The cases are a
    // sequence below and above the day's range, a date that does not exist, a date one digit
    // short, a sequence not padded to three digits, and a letter among the digits.
    for (const auto& [date, sequence] : {std::pair{"20170204", "000"},
                                         {"20170204", "121"},
                                         {"20170230", "001"},
                                         {"2017024", "001"},
                                         {"20170204", "53"},
                                         {"2017020a", "001"}}) {
        EXPECT_FALSE(kStandard.issueFromTexts(date, sequence)) << date << " " << sequence;
    }
    // Ten digits instead of eleven: the split into date and sequence depends on the exact length.
    EXPECT_FALSE(kStandard.issueFromNumber("2017020405"));
}

// Another day's timetable, 00:30-03:10/20 and 07:30-23:50/20: 59 draws, the last before midnight.
TEST(LotteryCalendar, TakesTheDaysIssueCountAndTimesFromItsTimetable) {
    // First time, last time and step, in minutes after midnight, with both ends included. The
    // first range gives (190 - 30) / 20 + 1 = 9 draws and the second (1430 - 450) / 20 + 1 = 50,
    // together 59.
    constexpr std::array<draws::DrawRange, 2> kRanges = {{{30, 190, 20}, {450, 1430, 20}}};
    const LotteryCalendar calendar(Timetable(kRanges), kChinaMinutes);
    ASSERT_EQ(calendar.issuesPerDay(), 59);
    const Issue last{day(2019, 7, 9), 59};
    EXPECT_EQ(draws::localTimeText(calendar.dueUnix(last), kChinaMinutes), "2019-07-09 23:50:00");
    EXPECT_EQ(draws::localTimeText(calendar.dueUnix(Issue{day(2019, 7, 9), 10}), kChinaMinutes),
              "2019-07-09 07:30:00");
    EXPECT_EQ(calendar.next(last), (Issue{day(2019, 7, 10), 1}));
    // The last draw is at 23:50, so it stays the latest across midnight until 00:30.
    EXPECT_EQ(calendar.latestDueAt(localUnix(day(2019, 7, 10), 0, 29, 59)), last);
    // Issue 9, at 03:10, closes the first range and holds until issue 10 at 07:30.
    EXPECT_EQ(calendar.latestDueAt(localUnix(day(2019, 7, 10), 7, 29, 59)), (Issue{day(2019, 7, 10), 9}));
    // The upper limit comes from this timetable: 060 is refused here, though it lies within the
    // standard day's 120.
    EXPECT_FALSE(calendar.issueFromTexts("20190709", "060"));
}

TEST(LotteryTime, DayParametersWithAndWithoutLeadingZeros) {
    EXPECT_EQ(draws::parseDashedDate("2017-2-4"), day(2017, 2, 4));
    EXPECT_EQ(draws::parseDashedDate("2017-02-04"), day(2017, 2, 4));
    EXPECT_EQ(draws::parseDashedDate("2024-2-29"), day(2024, 2, 29));
    // The year needs exactly four digits, month and day one or two, and nothing may follow.
    // 2023-2-29 fails because only leap years have that day.
    for (const char* bad : {"", "2017-2-30", "2023-2-29", "2017/2/4", "17-2-4", "2017-2-4x", "2017-2-",
                            "2017-002-4", "2017-13-1", "-2017-2-4"}) {
        EXPECT_FALSE(draws::parseDashedDate(bad)) << bad;
    }
}

TEST(LotteryTime, ReadsTheServersFormsInTheLotteryZone) {
    struct Case {
        const char* text;
        int offsetMinutes;
        std::optional<int64_t> unix;
    };
    // One moment appears in several zones: 20:00 at +480, 12:00 at 0 and 06:30 at -330. Seconds
    // may be left out. The hour 24 is accepted only as 24:00:00, the end of the day: on 3 February
    // that is 16:00 UTC, 20 hours before kNoonUtc. The 1970 case yields a real 0, which must stay
    // distinct from the empty result for unreadable text.
    const Case cases[] = {
        {"2017-02-04 20:00:00", kChinaMinutes, kNoonUtc},
        {"2017/02/04 20:00:00", kChinaMinutes, kNoonUtc},
        {"2017-02-04T20:00:00", kChinaMinutes, kNoonUtc},
        {"2017-2-4 20:0:0", kChinaMinutes, kNoonUtc},
        {"2017-02-04 20:00", kChinaMinutes, kNoonUtc},
        {"2017-02-04 12:00:00", 0, kNoonUtc},
        {"2017-02-04 06:30:00", -330, kNoonUtc},
        {"2017-02-03 24:00:00", kChinaMinutes, kNoonUtc - 20 * 3600},
        {"2016-02-29 00:00:00", 0, 1456704000},
        {"1970-01-01 08:00:00", kChinaMinutes, 0},
        {"", kChinaMinutes, std::nullopt},
        {"2017-02-04", kChinaMinutes, std::nullopt},
        {"2017-02-04  20:00:00", kChinaMinutes, std::nullopt},
        {"2017-02-04 20:00:00Z", kChinaMinutes, std::nullopt},
        {"2017-02-04 20:00:00.000", kChinaMinutes, std::nullopt},
        {"2017-02-30 20:00:00", kChinaMinutes, std::nullopt},
        {"2017-13-01 20:00:00", kChinaMinutes, std::nullopt},
        {"2017-02-04 24:00:01", kChinaMinutes, std::nullopt},
        {"2017-02-04 20:60:00", kChinaMinutes, std::nullopt},
        {"17-02-04 20:00:00", kChinaMinutes, std::nullopt},
        {"２０１７-02-04 20:00:00", kChinaMinutes, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(draws::lotteryTimeToUnix(c.text, c.offsetMinutes), c.unix);
    }
}

TEST(DrawWatcher, FormatRemainingWritesMinutesAndSecondsWithAFullWidthColon) {
    // Minutes are padded to two digits but never turned into hours, so 6000 seconds give "100：00".
    // Zero is still shown, while any negative remainder gives an empty text.
    const std::pair<int64_t, const char*> cases[] = {
        {125, "02：05"}, {59, "00：59"},    {0, "00：00"}, {-1, ""},
        {600, "10：00"}, {6000, "100：00"}, {-3600, ""},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(draws::DrawWatcher::formatRemaining(seconds), text) << seconds;
    }
}

} // namespace
