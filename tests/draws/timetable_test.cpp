// The lottery's timetable read from its setting, and deploy.ini loaded with it.
#include "draws/deployment.h"
#include "draws/lottery_calendar.h"
#include "draws/timetable.h"
#include "tests/support/deploy_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;
using draws::Issue;
using draws::LotteryCalendar;
using draws::parseTimetable;

// 00:30 to 03:10 is 160 minutes, so 160 / 20 + 1 = 9 draws; 07:30 to 23:50 is 980 minutes, so 980
// / 20 + 1 = 50. Together they make 59.
constexpr std::string_view kFiftyNine = "00:30-03:10/20,07:30-23:50/20";

// This function hides the chrono type of the same name inside the namespace, which is why the type
// is written with its full name here.
sys_days day(int y, int m, int d) {
    return sys_days{year_month_day{year{y}, month{unsigned(m)}, std::chrono::day{unsigned(d)}}};
}

// Both ends of a range are draws, so a range gives length / interval + 1 of them. 00:00-16:38/1 is
// 998 minutes and gives 999, and 08:00-08:00/5 has length 0 and gives 1.
TEST(TimetableSetting, GoodSettingsGiveTheirDraws) {
    const struct {
        std::string_view text;
        int32_t issues;
    } cases[] = {
        {net::kStandardLotteryTimetable, 120},
        {kFiftyNine, 59},
        {" 08:00-08:00/5 ", 1},                 // one draw; blanks around a range
        {"00:00-16:38/1", 999},                 // the most a day
        {"23:00-24:00/60", 2},                  // 24:00 ends the day
        {"00:05-01:55/5 , 10:00-22:00/10", 96}, // blanks around the comma
        {"06:00-06:00/1,06:01-06:02/1", 3},     // ranges may follow minute on minute
    };
    for (const auto& c : cases) {
        const auto parse = parseTimetable(c.text);
        ASSERT_TRUE(parse.timetable) << c.text << ": " << parse.problem;
        EXPECT_EQ(parse.timetable->issuesPerDay(), c.issues) << c.text;
    }
    // The setting's text and the built-in timetable are two statements of the same draws and must
    // be changed together.
    EXPECT_EQ(*parseTimetable(net::kStandardLotteryTimetable).timetable, draws::Timetable::standard());
}

// Hours need two digits, 24:00 may only end a range, and an interval may not exceed the 1440
// minutes of a day. A trailing comma leaves an empty range, which is named as 「」. 720 minutes are
// not a multiple of 7, since 7 · 102 = 714. A range starting at the previous one's end would draw
// twice at that minute, and 24:00 clashes in the same way with a range from 00:00. 00:00-16:39/1
// makes 1000 draws, one too many.
TEST(TimetableSetting, BadSettingsAreRefusedWithTheRangeNamed) {
    const struct {
        std::string_view text;
        std::string_view named; // part of the problem
    } cases[] = {
        {"", "没有任何开奖时段"},
        {"   ", "没有任何开奖时段"},
        {"10:00-22:00", "「10:00-22:00」不是"},
        {"10:00-22:00/0", "「10:00-22:00/0」不是"},
        {"10:00-22:00/1441", "「10:00-22:00/1441」不是"},
        {"9:00-10:00/5", "「9:00-10:00/5」不是"},
        {"10:60-11:00/5", "「10:60-11:00/5」不是"},
        {"24:00-24:00/5", "「24:00-24:00/5」不是"},
        {"10:00-22:00/10,", "「」不是"},
        {"10:00-22:00/x", "「10:00-22:00/x」不是"},
        {"22:00-10:00/10", "「22:00-10:00/10」的结束早于开始"},
        {"10:00-22:00/7", "「10:00-22:00/7」的间隔 7 分钟不能整除时段长度 720 分钟"},
        {"10:00-22:00/10,21:00-23:00/10", "「21:00-23:00/10」没有在前一时段「10:00-22:00/10」结束之后开始"},
        {"10:00-22:00/10,22:00-23:00/5", "「22:00-23:00/5」没有在前一时段"},
        {"12:00-13:00/10,10:00-11:00/10", "「10:00-11:00/10」没有在前一时段"},
        {"00:00-01:00/5,23:00-24:00/5", "同一时刻不能开两期"},
        {"00:00-16:39/1", "每天多于 999 期"},
        {"00:00-12:00/1,12:01-23:59/1", "每天多于 999 期"},
    };
    for (const auto& c : cases) {
        const auto parse = parseTimetable(c.text);
        EXPECT_FALSE(parse.timetable) << c.text;
        // Only a part of the message is looked for, so the rest of its wording may change without
        // breaking the case.
        EXPECT_NE(parse.problem.find(c.named), std::string::npos) << c.text << ": " << parse.problem;
    }

    // A long range is cut after its first 40 characters, never inside one.
    std::string longRange;
    // 41 characters, one more than is shown, so the cut must take place.
    for (int i = 0; i < 41; ++i) {
        longRange += "时";
    }
    // The limit counts characters, not bytes: this one takes three bytes in UTF-8, so forty of
    // them are 120 bytes. A cut at 40 bytes would fall inside the fourteenth character.
    const std::string firstForty = longRange.substr(0, 40 * std::string_view("时").size());
    EXPECT_EQ(parseTimetable(longRange).problem,
              "「" + firstForty + "…」不是 HH:MM-HH:MM/M 的形式（例如 10:00-22:00/10）");
}

// The 120 and the 59 timetables read from their settings, in the lottery's zone and another.
TEST(TimetableSetting, CountsAndDueTimesAcrossMidnightInTheLotteryZone) {
    // In the 120 timetable the last issue of 9 July is drawn at 00:00:00 on 10 July, so an issue's
    // day can differ from the date of its draw. Going from offset 480 to -300 moves the same local
    // time 780 minutes later, and 1562689800 + 46800 = 1562736600.
    const struct {
        std::string_view text;
        int utcOffsetMinutes;
        Issue last;           // the day's last issue
        const char* lastDue;  // its time in lottery time
        const char* firstDue; // the next day's 001
        int64_t firstDueUnix; // ... as a moment
    } cases[] = {
        {net::kStandardLotteryTimetable, 480, Issue{day(2019, 7, 9), 120}, "2019-07-10 00:00:00",
         "2019-07-10 00:05:00", 1562688300},
        {kFiftyNine, 480, Issue{day(2019, 7, 9), 59}, "2019-07-09 23:50:00", "2019-07-10 00:30:00",
         1562689800},
        {kFiftyNine, -300, Issue{day(2019, 7, 9), 59}, "2019-07-09 23:50:00", "2019-07-10 00:30:00",
         1562736600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.utcOffsetMinutes));
        const LotteryCalendar calendar(*parseTimetable(c.text).timetable, c.utcOffsetMinutes);
        EXPECT_EQ(calendar.issuesPerDay(), c.last.sequence);
        // After the day's last issue the numbering starts again at 1 on the next day.
        const Issue first = calendar.next(c.last);
        EXPECT_EQ(first, (Issue{day(2019, 7, 10), 1}));
        EXPECT_EQ(draws::localTimeText(calendar.dueUnix(c.last), c.utcOffsetMinutes), c.lastDue);
        EXPECT_EQ(draws::localTimeText(calendar.dueUnix(first), c.utcOffsetMinutes), c.firstDue);
        EXPECT_EQ(calendar.dueUnix(first), c.firstDueUnix);
        // From the day's last draw until a second before the next day's first, the last is the latest.
        EXPECT_EQ(calendar.latestDueAt(calendar.dueUnix(c.last)), c.last);
        // One second before the first draw is the last moment that still belongs to the previous
        // day's issue; the draw's own second already counts as drawn.
        EXPECT_EQ(calendar.latestDueAt(c.firstDueUnix - 1), c.last);
        EXPECT_EQ(calendar.latestDueAt(c.firstDueUnix), first);
    }
}

class Deployment : public testing::Test {
protected:
    // Everything but the timetable comes from settings known to load, so a failure can be blamed
    // on the timetable. Each call writes the file anew at the same path.
    draws::DeploymentLoad load(const std::string& timetable) {
        net::DeploySettings settings = testsupport::usableDeploySettings();
        settings.lotteryTimetable = timetable;
        testsupport::writeDeployFile(path, settings);
        return draws::loadDeployment(path);
    }
    // Must stay above path: members are initialised in the order they are declared, and path is
    // made from this directory.
    testsupport::TempDir dir;
    std::string path = dir.file("deploy.ini");
};

TEST_F(Deployment, TakesItsTimetableFromTheSetting) {
    const auto fiftyNine = load(std::string(kFiftyNine));
    ASSERT_TRUE(fiftyNine.ok) << fiftyNine.error;
    EXPECT_EQ(fiftyNine.timetable.issuesPerDay(), 59);
    EXPECT_EQ(fiftyNine.calendar().utcOffsetMinutes(), 480);

    // A file without a lotteryTimetable line is valid and falls back to the standard timetable.
    testsupport::writeFile(path, "[deploy]\nfixedKey=abcdefghijklmno\nanswerFactor=3\n");
    const auto standard = draws::loadDeployment(path);
    ASSERT_TRUE(standard.ok) << standard.error;
    EXPECT_EQ(standard.timetable, draws::Timetable::standard());
}

TEST_F(Deployment, ABadTimetableIsAnErrorNamingTheFileAndTheSetting) {
    const auto bad = load("10:00-22:00/7");
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find(path), std::string::npos) << bad.error;
    EXPECT_NE(bad.error.find("lotteryTimetable"), std::string::npos) << bad.error;
    // The offending range is quoted too, so that the operator can find it in a setting with
    // several ranges.
    EXPECT_NE(bad.error.find("10:00-22:00/7"), std::string::npos) << bad.error;

    // The other settings are checked first, as before.
    testsupport::writeFile(path, "[deploy]\nanswerFactor=3\nlotteryTimetable=x\n");
    EXPECT_NE(draws::loadDeployment(path).error.find("fixedKey"), std::string::npos);
}

} // namespace
