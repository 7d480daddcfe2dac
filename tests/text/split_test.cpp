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

TEST(TrimAndCompare, BlanksAtTheEndsAndAsciiCase) {
    EXPECT_EQ(text::trimBlanks(" \t a b\t "), "a b");
    EXPECT_EQ(text::trimBlanks(" \t "), "");
    EXPECT_EQ(text::trimBlanks("\r\na\r\n"), "\r\na\r\n"); // line ends are not blanks
    EXPECT_TRUE(text::equalsIgnoringAsciiCase("seedBase", "SEEDbase"));
    EXPECT_TRUE(text::equalsIgnoringAsciiCase("配置", "配置"));
    EXPECT_FALSE(text::equalsIgnoringAsciiCase("seedBase", "seedBases"));
    EXPECT_FALSE(text::equalsIgnoringAsciiCase("[", "{")); // '[' + 32 is '{': only letters fold
    EXPECT_TRUE(text::startsWithIgnoringAsciiCase("Content-Length: 5", "content-length:"));
    EXPECT_FALSE(text::startsWithIgnoringAsciiCase("Content-Len", "content-length:"));
}

TEST(ReplaceAll, ReplacesEveryOccurrence) {
    EXPECT_EQ(text::replaceAll("a\\\\r\\\\nb\\\\r\\\\n", "\\\\r\\\\n", "\r\n"), "a\r\nb\r\n");
    EXPECT_EQ(text::replaceAll("abc", "", "x"), "abc");
}

} // namespace
