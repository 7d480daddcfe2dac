/*
 * Pins down the byte-level helpers of the envelope: hex in both directions, RC4, URL escaping, and
 * the cut at a zero byte. Most checks compare against fixed texts, the rest undo one helper with
 * its partner.
 */
#include "net/cipher.h"

#include <gtest/gtest.h>

namespace {

TEST(Hex, BytesToHexAndBackInEitherCase) {
    const std::string bytes("\x00\x0A\xFF", 3);
    EXPECT_EQ(net::bytesToHex(bytes), "000AFF");
    EXPECT_EQ(net::hexToBytes("000AFF"), bytes);
    EXPECT_EQ(net::hexToBytes("000aff"), bytes);
    EXPECT_EQ(net::hexToBytes(""), "");
    // With an odd number of digits the last one stands alone as a low half: "C" becomes 0x0C.
    EXPECT_EQ(net::hexToBytes("ABC"), "\xAB\x0C");
    EXPECT_EQ(net::hexValue("1f"), 31u);
    EXPECT_EQ(net::hexValue("zz"), 0u);
}

TEST(Rc4, MatchesThePublishedTestVectorsAndIsItsOwnInverse) {
    // Vectors from the cipher's original publication.
    EXPECT_EQ(net::bytesToHex(net::rc4("Plaintext", "Key")), "BBF316E8D940AF0AD3");
    EXPECT_EQ(net::bytesToHex(net::rc4("pedia", "Wiki")), "1021BF0420");
    EXPECT_EQ(net::rc4(net::rc4("round trip", "k"), "k"), "round trip");
    // An empty key leaves the text as it is.
    EXPECT_EQ(net::rc4("same", ""), "same");
}

TEST(UrlEscape, EscapesWhatMayNotStandInAPathSegment) {
    EXPECT_EQ(net::urlEscape(R"({"rand":"7","param":["a b/c?d#e%"]})"),
              "%7B%22rand%22:%227%22,%22param%22:%5B%22a%20b%2Fc%3Fd%23e%25%22%5D%7D");
    EXPECT_EQ(net::urlEscape("中"), "%E4%B8%AD");
    EXPECT_EQ(net::urlEscape("azAZ09-_.~!$&'()*+,;=:@"), "azAZ09-_.~!$&'()*+,;=:@");
    for (const std::string& text : {std::string("{\"a\":\"中 文+%\"}"), std::string("\x01\x7F", 2)}) {
        EXPECT_EQ(net::urlUnescape(net::urlEscape(text)), text);
    }
    // An incomplete or non-hex escape is passed through unchanged, and "+" stays a plus, not a
    // space.
    EXPECT_EQ(net::urlUnescape("%4"), "%4");
    EXPECT_EQ(net::urlUnescape("a+b%zz"), "a+b%zz");
}

TEST(UntilZero, CutsAtTheFirstZeroByte) {
    // The explicit length keeps the zero and "cd" in the input.
    EXPECT_EQ(net::untilZero(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(net::untilZero("abc"), "abc");
}

} // namespace
