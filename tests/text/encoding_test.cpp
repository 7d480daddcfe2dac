/*
 * Checks conversion between UTF-8 and GBK, including the replacement characters, and the UTF-8
 * helpers that count and cut by character.
 */
#include "text/encoding.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Encoding, RoundTripsChineseThroughGbk) {
    const std::string name = "后二单式50注";
    const std::string gbk = text::utf8ToGbk(name);
    // The literal is split before "50" because a hex escape would otherwise swallow the digits
    // that follow it.
    EXPECT_EQ(gbk, "\xBA\xF3\xB6\xFE\xB5\xA5\xCA\xBD"
                   "50\xD7\xA2");
    EXPECT_EQ(text::gbkToUtf8(gbk), name);
}

TEST(Encoding, ReplacesWhatCannotBeConverted) {
    // The emoji's four bytes give a single question mark, not four.
    EXPECT_EQ(text::utf8ToGbk("a\xF0\x9F\x98\x80"
                              "b"),
              "a?b"); // an emoji has no GBK form
    EXPECT_EQ(text::utf8ToGbk("a\xFF"
                              "b"),
              "a?b"); // malformed UTF-8
    EXPECT_EQ(text::gbkToUtf8("a\xFF"
                              "b"),
              "a\xEF\xBF\xBD"
              "b"); // not GBK
    EXPECT_EQ(text::gbkToUtf8(""), "");
}

TEST(Utf8, CountsAndCutsCharactersNotBytes) {
    // Five Chinese characters of three bytes each and two digits make 17 bytes but 7 characters.
    EXPECT_EQ(text::utf8Length("后二单式50注"), 7u);
    EXPECT_EQ(text::utf8Mid("后二单式50注", 1, 1), "二");
    EXPECT_EQ(text::utf8Mid("ab", 5, 1), "");
    EXPECT_EQ(text::utf8Right("20170204053", 3), "053");
    EXPECT_EQ(text::utf8Right("53", 3), "53");
    EXPECT_EQ(text::utf8Right("期号一二三", 3), "一二三");
}

} // namespace
