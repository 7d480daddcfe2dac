/*
 * Checks which characters escapeMarkup replaces and that other text, including apostrophes, passes
 * unchanged.
 */
#include "text/markup.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(Markup, EscapesWhatMarkupWouldRead) {
    EXPECT_EQ(escapeMarkup("后一大小"), "后一大小");
    EXPECT_EQ(escapeMarkup("<a href=\"x\">&amp;</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt;");
    EXPECT_EQ(escapeMarkup("it's"), "it's");
    EXPECT_EQ(escapeMarkup(""), "");
}

} // namespace
} // namespace text
