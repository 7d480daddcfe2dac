/*
 * Checks looking up and assigning keys in INI text held in memory; the assignment cases compare
 * the complete resulting text, so a change to an unrelated line fails too.
 */
#include "text/ini.h"

#include <gtest/gtest.h>

namespace {

TEST(IniLookup, FindsKeysOfTheRightSection) {
    // The key k is in both sections, so a lookup that ignored sections would return 1 for App.
    // Section and key match in either case, and blanks and quotes around values are dropped.
    const std::string content = "; note\r\n[other]\r\nk=1\r\n[App]\r\n  K = 2 \r\nq=\"quoted\"\r\n";
    EXPECT_EQ(text::iniLookup(content, "app", "k"), "2");
    EXPECT_EQ(text::iniLookup(content, "App", "q"), "quoted");
    EXPECT_EQ(text::iniLookup(content, "other", "k"), "1");
    EXPECT_EQ(text::iniLookup(content, "App", "missing"), std::nullopt);
    EXPECT_EQ(text::iniLookup(content, "none", "k"), std::nullopt);
    EXPECT_EQ(text::iniLookup("", "App", "k"), std::nullopt);
}

TEST(IniAssign, ReplacesAddsAndKeepsEveryOtherLine) {
    struct Case {
        std::string before, section, key, value, after;
    };
    // A new key goes before the blank line that closes its section. Added lines follow the text's
    // own line ending, CR LF for an empty text, and a last line without an ending gets one.
    const Case cases[] = {
        {"", "应用", "公式期数", "3", "[应用]\r\n公式期数=3\r\n"},
        {"[应用]\r\n公式期数=3\r\n", "应用", "公式期数", "1", "[应用]\r\n公式期数=1\r\n"},
        {"[应用]\r\n公式期数=3\r\n\r\n[b]\r\nx=1\r\n", "应用", "选择注数", "40",
         "[应用]\r\n公式期数=3\r\n选择注数=40\r\n\r\n[b]\r\nx=1\r\n"},
        {"[b]\nx=1", "应用", "k", "v", "[b]\nx=1\n[应用]\nk=v\n"},
        {"[应用]\r\nk=old", "应用", "k", "new", "[应用]\r\nk=new\r\n"},
        {"[应用]\r\n; comment\r\nk=abc\r\n", "应用", "j", "2", "[应用]\r\n; comment\r\nk=abc\r\nj=2\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::iniAssign(c.before, c.section, c.key, c.value), c.after) << c.before;
    }
}

} // namespace
