/*
 * Checks how draws are turned into text and back in two layouts: the newest-draw text, which fills
 * a pair of latest and next draw, and the draw table, which is parsed into rows of strings that
 * become records one at a time. Both parsers return false and leave their output as it was when
 * they can't use the text. Numbers are read leniently, with full-width digits accepted and
 * anything else giving 0.
 */
#include "draws/draw_record.h"

#include <gtest/gtest.h>

namespace {

using draws::DrawPair;
using draws::DrawTable;

TEST(DrawRecord, IssueNumberAndDisplayForm) {
    draws::DrawRecord record{"20170204", "053", "2017-02-04 14:50:00", "06738", 7};
    EXPECT_EQ(record.issueNumber(), "20170204053");
    EXPECT_EQ(record.displayIssue(), "20170204-053");
    EXPECT_EQ(draws::DrawRecord{}.displayIssue(), "-");
}

TEST(NewestDrawText, FillsThePairFromExactlyEightFields) {
    DrawPair pair;
    ASSERT_TRUE(draws::fillPairFromNewestText(
        "20170204| |053| |2017-02-04 14:50:00| |06738| |１２3| |20170204| |054| |2017-02-04 15:00:00", pair));
    EXPECT_EQ(pair.latest, (draws::DrawRecord{"20170204", "053", "2017-02-04 14:50:00", "06738", 123}));
    EXPECT_EQ(pair.next, (draws::DrawRecord{"20170204", "054", "2017-02-04 15:00:00", "", 0}));
    EXPECT_EQ(draws::newestDrawText(pair),
              "20170204| |053| |2017-02-04 14:50:00| |06738| |123| |20170204| |054| |2017-02-04 15:00:00");

    DrawPair empties;
    // Seven separators make eight fields, and only the count is checked: five of them are empty,
    // and the seedBase x is read as 0.
    ASSERT_TRUE(draws::fillPairFromNewestText("| || || || |x| || || |t", empties));
    EXPECT_EQ(empties.latest.seedBase, 0);
    EXPECT_EQ(empties.next.time, "t");
}

TEST(NewestDrawText, SevenOrNineFieldsLeaveThePairUnchanged) {
    const DrawPair before{{"a", "b", "c", "d", 1}, {"e", "f", "g", "", 0}};
    for (const char* text : {"1| |2| |3| |4| |5| |6| |7", "1| |2| |3| |4| |5| |6| |7| |8| |9", ""}) {
        DrawPair pair = before;
        EXPECT_FALSE(draws::fillPairFromNewestText(text, pair)) << text;
        EXPECT_EQ(pair, before);
    }
}

// The width is the total number of fields divided by the number of lines, rounded down, and the
// fields are then dealt out in order regardless of line ends. Lines of 4 and 6 fields make two
// rows of 5; four fields on three lines make three rows of 1, and d is dropped.
TEST(DrawTable, ShapesByTotals) {
    struct Case {
        std::string text;
        DrawTable table;
    };
    const Case cases[] = {
        {"d1|+|001|+|t1|+|11111|+|1\r\nd2|+|002|+|t2|+|22222|+|2",
         {{"d1", "001", "t1", "11111", "1"}, {"d2", "002", "t2", "22222", "2"}}},
        {"d1|+|001|+|t1|+|11111|+|1\r\n", {{"d1", "001", "t1", "11111", "1"}}},
        {"a|+|b|+|c|+|d\r\ne|+|f|+|g|+|h|+|i|+|j", {{"a", "b", "c", "d", "e"}, {"f", "g", "h", "i", "j"}}},
        {"a|+|b|+|c\r\nd", {{"a", "b"}, {"c", "d"}}},
        {"a\r\nb\r\nc|+|d", {{"a"}, {"b"}, {"c"}}},
    };
    for (const auto& c : cases) {
        DrawTable table;
        ASSERT_TRUE(draws::parseDrawTable(c.text, table));
        EXPECT_EQ(table, c.table) << c.text;
    }
}

TEST(DrawTable, EmptyTextLeavesTheTableUntouched) {
    DrawTable table{{"kept"}};
    EXPECT_FALSE(draws::parseDrawTable("", table));
    EXPECT_EQ(table, DrawTable{{"kept"}});
}

TEST(DrawTable, RowToRecord) {
    EXPECT_EQ(draws::recordFromRow({"20170204", "053", "t", "0673", "８８"}),
              (draws::DrawRecord{"20170204", "053", "t", "0673", 88}));
    // A row that is too short leaves the remaining members empty and the seedBase 0.
    EXPECT_EQ(draws::recordFromRow({"20170204", "053"}), (draws::DrawRecord{"20170204", "053", "", "", 0}));
    EXPECT_EQ(draws::drawTableLine({"20170204", "053", "t", "06738", 5}), "20170204|+|053|+|t|+|06738|+|5");
}

} // namespace
