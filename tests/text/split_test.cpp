#include "text/split.h"

#include <gtest/gtest.h>

namespace {

using Fields = std::vector<std::string>;

TEST(Split, FollowsTheSplittingRule) {
    struct Case {
        std::string text;
        std::string separator;
        Fields fields;
    };
    const Case cases[] = {
        {"", "|", {}},                       // an empty text has no field
        {"a|b", "|", {"a", "b"}},            //
        {"a||b", "|", {"a", "", "b"}},       // adjacent separators give an empty field
        {"|a", "|", {"", "a"}},              // so does one at the start
        {"a|", "|", {"a"}},                  // but not one at the end
        {"a| |b| |", "| |", {"a", "b"}},     //
        {"中|+|文|+|", "|+|", {"中", "文"}}, //
        {"a\r\nb\r\n", "\r\n", {"a", "b"}},  //
        {"abc", "", {"abc"}},                //
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::splitText(c.text, c.separator), c.fields) << c.text;
    }
}

TEST(ReplaceAll, ReplacesEveryOccurrence) {
    EXPECT_EQ(text::replaceAll("a\\\\r\\\\nb\\\\r\\\\n", "\\\\r\\\\n", "\r\n"), "a\r\nb\r\n");
    EXPECT_EQ(text::replaceAll("abc", "", "x"), "abc");
}

} // namespace
