#include "app/bet_range.h"

#include <gtest/gtest.h>

namespace {

TEST(BetRange, ParsesTheFirstRangeOfFourCharactersAndTwoNumbers) {
    struct Case {
        std::string names;
        std::string baseName;
        int min, max;
        bool patternMissing;
    };
    const Case cases[] = {
        {"后一大小", "", 0, 0, false},                           // no 注: nothing is looked for
        {"后二单式25-75注", "后二单式", 25, 75, false},          // four characters, not four bytes
        {"前三直选 后二单式25-75注", "后二单式", 25, 75, false}, // the range may follow other names
        {"后二单式25-75注 后三单式1-9注", "后二单式", 25, 75, false},
        {"abcd10-20注", "abcd", 10, 20, false},
        {"后二单式50注", "", 0, 0, true}, // 注 without a range: the user is told
        {"单式25-75注", "", 0, 0, true},  // fewer than four characters before it
    };
    for (const auto& c : cases) {
        const app::BetRangeParse parse = app::parseBetRange(c.names);
        EXPECT_EQ(parse.range.baseName, c.baseName) << c.names;
        EXPECT_EQ(parse.range.min, c.min) << c.names;
        EXPECT_EQ(parse.range.max, c.max) << c.names;
        EXPECT_EQ(parse.patternMissing, c.patternMissing) << c.names;
    }
}

} // namespace
