// Draws from outside: the three forms read, checked and refused.
#include "draws/draw_file.h"
#include "draws/timetable.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using draws::DrawFileForm;
using draws::DrawRecord;
using draws::readDrawFile;

// The 2019 timetable of 59 draws a day, in UTC+8.
const draws::LotteryCalendar kFiftyNine(*draws::parseTimetable("00:30-03:10/20,07:30-23:50/20").timetable,
                                        480);

// The name is relative to tests/draws/fixtures, extension included; the whole file comes back as
// one string, ready for the readers.
std::string fixture(const std::string& name) {
    return testsupport::readFile(testsupport::sourcePath("tests/draws/fixtures/" + name));
}

// The same eight draws of 9 and 10 July 2019 (10 July's 002 missing) in each form: the draw table
// newest first with every field, the CSV oldest first with its columns in another order, an extra
// column, a quoted field and empty times and seedBases, the feed newest first with other members.
TEST(DrawFile, ReadsEachFormToTheSameDraws) {
    // The table stands first because its reading, read[0], is the one checked value by value
    // below; the CSV and the feed are then only compared with it.
    const std::pair<const char*, DrawFileForm> files[] = {
        {"draws-59.txt", DrawFileForm::TableText},
        {"draws-59.csv", DrawFileForm::Csv},
        {"draws-59.json", DrawFileForm::FeedJson},
    };
    std::vector<std::vector<DrawRecord>> read;
    for (const auto& [name, form] : files) {
        const std::string text = fixture(name);
        // Detection is checked on its own and again through result.form, so that the form a caller
        // is told beforehand and the form the reader acts on cannot drift apart.
        EXPECT_EQ(draws::detectDrawFileForm(text), form) << name;
        auto result = readDrawFile(text, kFiftyNine);
        // ASSERT rather than EXPECT: a form that failed would leave its reading empty, and the
        // indexing after the loop relies on full lists.
        ASSERT_TRUE(result.ok) << name << ": " << result.error;
        EXPECT_EQ(result.form, form);
        // The fixtures list their draws in different orders, so the readings can be compared only
        // once they are brought into one.
        draws::sortOldestFirst(result.draws);
        read.push_back(std::move(result.draws));
    }
    const std::vector<DrawRecord>& draws = read[0];
    // The indices below reach 6, so the count has to hold before they are used.
    ASSERT_EQ(draws.size(), 8u);
    // A time and a seedBase given; the seedBase derived (hashlib's SHA-256 of the issue text).
    EXPECT_EQ(draws[0], (DrawRecord{"20190709", "055", "2019-07-09 22:30:41", "53665", 180961408}));
    // Here the file's own seedBase is kept instead of a derived one, unlike draw 055 above, whose
    // 180961408 is what derivedSeedBase gives for its issue.
    EXPECT_EQ(draws[1], (DrawRecord{"20190709", "056", "2019-07-09 22:50:39", "08127", 1234567}));
    // The next day's first draw without a time: the timetable's.
    EXPECT_EQ(draws[5], (DrawRecord{"20190710", "001", "2019-07-10 00:30:00", "62384", 132598583}));
    // With 055 at index 0 and the next day's 001 at index 5, index 6 is the first draw after the
    // missing 002. Its seedBase is the largest accepted, 2^31 - 1; one more is refused among the
    // malformed rows below.
    EXPECT_EQ(draws[6].seedBase, 2147483647);
    EXPECT_EQ(read[1], draws);
    EXPECT_EQ(read[2], draws);
}

// Issue order whatever order the draws came in; draws of one issue keep theirs.
TEST(DrawFile, SortsOldestFirstKeepingTheOrderOfOneIssuesDraws) {
    // The time and the seedBase are the same in these records, so a misplaced draw shows by its
    // sequence or its result.
    const auto draw = [](const char* sequence, const char* result) {
        return DrawRecord{"20190709", sequence, "", result, 1};
    };
    const std::vector<DrawRecord> sorted{draw("001", "11111"), draw("002", "22222"), draw("003", "33333")};
    // Already in order, exactly reversed, and neither (002, 003, 001), so that neither leaving the
    // list alone nor turning it round passes for sorting.
    const std::vector<DrawRecord> orders[] = {
        sorted,
        {sorted[2], sorted[1], sorted[0]},
        {sorted[1], sorted[2], sorted[0]},
    };
    // Taken by copy, because sortOldestFirst works in place and the orders are const.
    for (std::vector<DrawRecord> draws : orders) {
        draws::sortOldestFirst(draws);
        EXPECT_EQ(draws, sorted);
    }
    // Newest first but for two of one issue: not simply turned round.
    std::vector<DrawRecord> twice{draw("003", "33333"), draw("002", "a"), draw("002", "b"),
                                  draw("001", "11111")};
    // Turning this list round would give 001, b, a, 003; a stable sort by issue gives 001, a, b,
    // 003. The results "a" and "b" are not valid draws, which sorting does not look at.
    draws::sortOldestFirst(twice);
    EXPECT_EQ(twice, (std::vector<DrawRecord>{draw("001", "11111"), draw("002", "a"), draw("002", "b"),
                                              draw("003", "33333")}));
}

TEST(DrawFile, DerivesTheSeedBaseFromTheIssueNumber) {
    // 1 + the first seven hex digits of SHA-256("20190709028") = 1 + 0x5502e8d.
    EXPECT_EQ(draws::derivedSeedBase("20190709028"), 89141518);
    // The fixtures' draw 055 expects this same number, which ties the function to what the readers
    // fill in for a draw without a seedBase.
    EXPECT_EQ(draws::derivedSeedBase("20190709055"), 180961408);
}

TEST(DrawFile, TimesAreWrittenInTheServersFormAndMissingOnesStayEmptyWithoutACalendar) {
    // The first row's time has slashes, single digits and no seconds; the second row ends in an
    // empty time field, which still counts as its third column.
    const std::string csv = "issue,result,time\n20190709028,53665,2019/7/9 13:30\n20190709029,12345,\n";
    const auto read = readDrawFile(csv, kFiftyNine);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.draws[0].time, "2019-07-09 13:30:00");
    // The morning run 00:30 to 03:10 holds 9 draws at 20 minutes, so 010 falls at 07:30. Draw 029
    // is 19 steps later: 07:30 + 380 minutes = 13:50.
    EXPECT_EQ(read.draws[1].time, "2019-07-09 13:50:00");

    // A plain count in place of the calendar bounds the sequence but gives no timetable to take a
    // missing time from.
    const auto withoutCalendar = readDrawFile(csv, 120);
    ASSERT_TRUE(withoutCalendar.ok) << withoutCalendar.error;
    EXPECT_EQ(withoutCalendar.draws[1].time, "");
    // The calendar's N bounds the sequence; without one, the count given does.
    EXPECT_TRUE(readDrawFile("issue,result\n20190709060,11111\n", 120).ok);
    // 060 is one past the last draw of a 59-draw day, though well within the 120 allowed above.
    EXPECT_FALSE(readDrawFile("issue,result\n20190709060,11111\n", kFiftyNine).ok);
}

TEST(DrawFile, ADrawGivenTwiceIsKeptOnceAndAContradictionIsRefused) {
    // Two rows that agree on issue and result are one draw, so a file that repeats itself is still
    // accepted.
    const auto twice = readDrawFile("issue,result\n20190709028,53665\n20190709028,53665\n", kFiftyNine);
    ASSERT_TRUE(twice.ok) << twice.error;
    EXPECT_EQ(twice.draws.size(), 1u);

    const auto contradiction = readDrawFile(
        R"({"data":[{"expect":"20190709028","opencode":"5,3,6,6,5"},{"expect":"20190709028","opencode":"1,1,1,1,1"}]})",
        kFiftyNine);
    // A contradiction refuses the whole file, its first row included, since nothing tells which
    // result is right. The message names the later row first, then the earlier one, and writes the
    // results without the feed's commas.
    EXPECT_FALSE(contradiction.ok);
    EXPECT_TRUE(contradiction.draws.empty());
    EXPECT_EQ(contradiction.error, "data[1]：期号 20190709028 的开奖号码此处为 11111，data[0] 为 53665");
}

TEST(DrawFile, RowsThatSayTheyWereMadeUpAreMarkedSo) {
    // The header says Origin and the last row GENERATED: letter case matters in neither. Draw 029
    // comes first as relayed and again as generated, and the second row marks the draw already
    // kept.
    const auto csv =
        readDrawFile("issue,result,Origin\n20190709028,53665,generated\n20190709029,11111,relayed\n"
                     "20190709030,22222,\n20190709029,11111,GENERATED\n",
                     kFiftyNine);
    ASSERT_TRUE(csv.ok) << csv.error;
    // The marks run parallel to the draws kept, so four rows with one repeated give three.
    EXPECT_EQ(csv.generated, (std::vector<bool>{true, true, false}))
        << "a draw twice: made up when one says so";
    const auto feed =
        readDrawFile(R"({"data":[{"expect":"20190709028","opencode":"5,3,6,6,5","origin":"generated"},)"
                     R"({"expect":"20190709027","opencode":"1,1,1,1,1","origin":"imported"}]})",
                     kFiftyNine);
    ASSERT_TRUE(feed.ok) << feed.error;
    EXPECT_EQ(feed.generated, (std::vector<bool>{true, false}));
    // Without an origin column the list is empty, not a false for each draw, so code that indexes
    // it by draw must check for that first.
    EXPECT_TRUE(readDrawFile("issue,result\n20190709028,53665\n", kFiftyNine).generated.empty());
}

TEST(DrawFile, EmptyInputHoldsNoDraws) {
    // Blank lines alone, or a byte order mark alone, are a successful reading of no draws, not an
    // error.
    for (const char* text : {"", " \r\n\n", "\xEF\xBB\xBF"}) {
        const auto read = readDrawFile(text, kFiftyNine);
        EXPECT_TRUE(read.ok) << read.error;
        EXPECT_TRUE(read.draws.empty());
    }
}

// Each bad row names its place and the problem, and nothing of the text is read.
TEST(DrawFile, AMalformedRowIsNamedAndNothingIsRead) {
    const std::string good = "20190709|+|028|+|2019-07-09 09:50:00|+|53665|+|100\r\n";
    const struct {
        std::string text;
        // The beginning of the expected message; a case may stop before its end, as those ending
        // in "不是 1 到" do.
        std::string error;
    } cases[] = {
        // draw table
        {good + "20190709|+|027|+|t|+|11111\r\n", "第 2 行：应有 5 个以 \"|+|\" 分隔的字段，实有 4 个"},
        {good + "20190709|+|027|+||+|4444|+|1\r\n", "第 2 行：result '4444' 不是 5 位数字"},
        {good + "20190709|+|027|+||+||+|1\r\n", "第 2 行：缺少 result"},
        {"20190709|+|060|+||+|11111|+|1\n", "第 1 行：期号 '20190709060' 的期序应为 001 到 059"},
        {"20190709|+|000|+||+|11111|+|1\n", "第 1 行：期号 '20190709000' 的期序应为 001 到 059"},
        {"20190230|+|001|+||+|11111|+|1\n", "第 1 行：期号 '20190230001' 的日期不存在"},
        {"2019079|+|001|+||+|11111|+|1\n", "第 1 行：date '2019079' 不是 8 位数字"},
        {"20190709|+|1|+||+|11111|+|1\n", "第 1 行：sequence '1' 不是 3 位数字"},
        {"20190709|+|001|+|yesterday|+|11111|+|1\n",
         "第 1 行：time 'yesterday' 不是日期时间（YYYY-MM-DD HH:MM:SS）"},
        {"20190709|+|001|+||+|11111|+|0\n", "第 1 行：seedBase '0' 不是 1 到 2147483647 之间的整数"},
        {"20190709|+|001|+||+|11111|+|2147483648\n", "第 1 行：seedBase '2147483648' 不是 1 到"},
        {good + "\n" + good, "第 2 行：应有 5 个"},
        // CSV
        {"issue,time\n20190709028,\n",
         "第 1 行：既不是开奖表的行，也不是列出 issue 和 result 两列的 CSV 表头"},
        {"issue,result,issue\n", "第 1 行：CSV 表头两次列出 issue"},
        {"issue,result" + std::string(300, ','), "第 1 行：CSV 表头超过 256 列"},
        {"issue,result,time\n20190709028,53665\n", "第 2 行：有 2 个字段，而表头有 3 列"},
        {"issue,result\n20190709028,53665,\"x\",,\n", "第 2 行：有 5 个字段，而表头有 2 列"},
        {"issue,result\n20190709028,53665\n,53665\n", "第 3 行：缺少 issue"},
        {"issue,result\n2019070928,53665\n", "第 2 行：issue '2019070928' 不是 11 位数字"},
        {"issue,result\n\"20190709028,53665\n", "第 2 行：有引号未闭合的字段"},
        {"issue,result\n\"20190709028\"x,53665\n", "第 2 行：有引号未闭合的字段，或闭合的引号后还有内容"},
        {"issue,result,seedBase\n20190709028,53665,-7\n", "第 2 行：seedBase '-7' 不是 1 到"},
        // feed JSON
        {"{\"data\":[", "不是 JSON：parse error at line 1, column 10"},
        {"[{\"expect\":\"20190709028\",\"opencode\":\"5,3,6,6,5\"}]", "JSON 不是对象"},
        {"{\"rows\":3}", "JSON 中没有 data 数组"},
        {"{\"data\":{}}", "data 不是数组"},
        {"{\"data\":7}", "data 不是数组"},
        {"{\"data\":[],\"data\":[]}", "data 出现了两次"},
        {"{\"data\":[{\"expect\":\"20190709028\",\"opencode\":\"5,3,6,6,5\"},3]}", "data[1]：不是对象"},
        {"{\"data\":[{\"opencode\":\"5,3,6,6,5\"}]}", "data[0]：缺少 expect"},
        {"{\"data\":[{\"expect\":null,\"opencode\":\"5,3,6,6,5\"}]}", "data[0]：缺少 expect"},
        {"{\"data\":[{\"expect\":\"20190709028\"}]}", "data[0]：缺少 opencode"},
        {"{\"data\":[{\"expect\":\"20190709028\",\"opencode\":\"5,3,6,6\"}]}",
         "data[0]：opencode '5,3,6,6' 不是以逗号分隔的 5 位数字"},
        {"{\"data\":[{\"expect\":\"20190709028\",\"opencode\":\"53665\"}]}",
         "data[0]：opencode '53665' 不是以逗号分隔的 5 位数字"},
        {"{\"data\":[{\"expect\":{\"no\":1},\"opencode\":\"5,3,6,6,5\"}]}",
         "data[0]：expect 既不是文本也不是数字"},
        {"{\"data\":[{\"expect\":\"20190709028\",\"opencode\":\"5,3,6,6,5\",\"seedbase\":1.5}]}",
         "data[0]：seedbase '1.5' 不是 1 到"},
        {"{\"data\":[{\"expect\":\"20190709028\",\"opencode\":\"5,3,6,6,5\",\"opentime\":\"soon\"}]}",
         "data[0]：opentime 'soon' 不是日期时间"},
        {" {\"data\":[]} [", "不是 JSON"},
    };
    for (const auto& c : cases) {
        const auto read = readDrawFile(c.text, kFiftyNine);
        EXPECT_FALSE(read.ok) << c.text;
        EXPECT_TRUE(read.draws.empty()) << c.text;
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the expected text.
        EXPECT_EQ(read.error.rfind(c.error, 0), 0u) << c.text << "\n  gave: " << read.error;
    }
}

TEST(DrawFile, HostileInputIsRefusedWithinBounds) {
    // Nesting far beyond any feed, inside a member that is otherwise passed over.
    const std::string deep =
        "{\"info\":" + std::string(100'000, '[') + std::string(100'000, ']') + ",\"data\":[]}";
    // The brackets balance and a data array follows, so the text is valid JSON and its depth is
    // the one reason to refuse it.
    const auto nested = readDrawFile(deep, kFiftyNine);
    EXPECT_FALSE(nested.ok);
    EXPECT_EQ(nested.error, "JSON 嵌套超过 64 层");

    // A megabyte of a bad value is quoted in a few dozen characters.
    const std::string longValue(1 << 20, '7');
    // The long value stands in a feed's issue, in a CSV result, and as a bare number in a feed
    // that breaks off, so row errors and parse errors are both held to the bound.
    for (const std::string& text :
         {"{\"data\":[{\"expect\":\"" + longValue + "\",\"opencode\":\"5,3,6,6,5\"}]}",
          "issue,result\n20190709028," + longValue + "\n", "{\"data\":[" + longValue}) {
        const auto read = readDrawFile(text, kFiftyNine);
        EXPECT_FALSE(read.ok);
        // The size is in bytes, and a Chinese character takes three in UTF-8. The text printed on
        // failure is cut as well, so that an unbounded message would not flood the test's output.
        EXPECT_LT(read.error.size(), 300u) << read.error.substr(0, 300);
    }

    // Members passed over may hold anything, however large.
    const std::string ignored =
        "{\"blob\":[\"" + longValue + "\",{\"x\":[1,2,{}]}],\"data\":[{\"note\":{\"a\":[" +
        "1]},\"expect\":20190709028,\"opencode\":\"5,3,6,6,5\",\"seedbase\":\"99\"}]}";
    const auto read = readDrawFile(ignored, kFiftyNine);
    ASSERT_TRUE(read.ok) << read.error;
    // The issue came as a JSON number, too large for 32 bits, and the seedbase as text; both are
    // accepted. The time is the timetable's for 028: 18 steps of 20 minutes after 07:30.
    EXPECT_EQ(read.draws.at(0), (DrawRecord{"20190709", "028", "2019-07-09 13:30:00", "53665", 99}));
}

} // namespace

namespace {

// A relay's reading: every row is a draw or its problem, and the reading goes on after a bad one.
TEST(FeedRows, EachRowIsADrawOrItsProblemAndTheRestIsStillRead) {
    // Rows are named by their position from 0, so adding or moving one here shifts the numbers
    // expected below.
    const std::string feed = R"({"data":[
        {"expect":"20190709055","opencode":"5,3,6,6,5","origin":"generated"},
        {"expect":"20190709056","opencode":"0,8,1,2,7","seedbase":2147483648},
        {"expect":"20190709057","opencode":"9,9,0,1,3","opentime":"yesterday"},
        {"expect":{"nested":[1,2]},"opencode":"1,1,1,1,1"},
        [1,2,3],
        7,
        {"expect":"20190230001","opencode":"2,2,2,2,2"},
        {"expect":"20190709099","opencode":"9,9,9,9,9"},
        {"expect":"20190709058","opencode":"1,1,1,1,1"},
        {"expect":"20190709058","opencode":"2,2,2,2,2"},
        {"expect":"20190709059","opencode":"3,3,3"},
        {"expect":"20190710001","opencode":"6,2,3,8,4","opentime":"2019-07-10 00:30:40"}
    ]})";
    const draws::FeedRows read = draws::readFeedRows(feed, kFiftyNine);
    // ok speaks for the feed as a whole: it holds although most of these rows are bad.
    ASSERT_TRUE(read.ok) << read.error;
    std::vector<std::string> seen;
    for (const auto& row : read.rows) {
        // A problem begins with its place, as in "data[1]：", so cutting it at the full-width colon
        // leaves the place and keeps the comparison free of the wording.
        seen.push_back(row.draw ? "draw " + row.draw->issueNumber() + (row.generated ? " generated" : "")
                                : "bad " + row.problem.substr(0, row.problem.find("：")));
        // A row carries a draw or a problem, never both and never neither.
        EXPECT_EQ(row.draw.has_value(), row.problem.empty()) << row.problem;
    }
    // Twelve rows give twelve entries in the feed's order. The impossible date and sequence 099
    // come through as draws here, while readDrawFile refuses the file for such issues.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"draw 20190709055 generated", "bad data[1]", "bad data[2]",
                                        "bad data[3]", "bad data[4]", "bad data[5]",
                                        "draw 20190230001", // no such day: its judge says so
                                        "draw 20190709099", // the day has 59: likewise
                                        "bad data[8]", "bad data[9]", "bad data[10]", "draw 20190710001"}));
    // The last row is read in full after the bad ones, with its own time and not the timetable's
    // 00:30:00.
    EXPECT_EQ(read.rows.back().draw->time, "2019-07-10 00:30:40");
    // Row 8 would be a good draw by itself; the different result in row 9 makes both problems, so
    // that neither is taken for the right one.
    EXPECT_NE(read.rows[8].problem.find("20190709058"), std::string::npos) << "both rows of two results";

    // Not JSON, not an object, no data, data that is not an array, and a feed that breaks off
    // inside its first row: these fail as a whole, with an error and no rows.
    for (const char* notAFeed : {"<html>", "[1,2]", R"({"rows":[]})", R"({"data":{}})", "{\"data\":[{"}) {
        const draws::FeedRows whole = draws::readFeedRows(notAFeed, kFiftyNine);
        EXPECT_FALSE(whole.ok) << notAFeed;
        EXPECT_FALSE(whole.error.empty()) << notAFeed;
        EXPECT_TRUE(whole.rows.empty()) << notAFeed;
    }
}

} // namespace
