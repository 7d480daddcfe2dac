/*
 * Checks lenient parsing of numbers at the start of a text and the printing of numbers in plain
 * form. Parsing never fails: text without a leading number gives 0.
 */
#include "text/number.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(TextToInt, ReadsTheLeadingInteger) {
    // Full-width digits, signs and spaces count like their ASCII forms. Values outside the 32-bit
    // range stop at its limits, and an integer ends before a point or an exponent, so "1e3" gives
    // 1.
    const std::pair<std::string, int32_t> cases[] = {
        {"", 0},
        {"abc", 0},
        {"42", 42},
        {"  -17x", -17},
        {"+8", 8},
        {"50.5", 50},
        {"３", 3},
        {"－１２", -12},
        {"　７", 7},
        {"1e3", 1},
        {"99999999999", std::numeric_limits<int32_t>::max()},
        {"-99999999999", std::numeric_limits<int32_t>::min()},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(text::textToInt(input), expected) << input;
    }
}

TEST(TextToNumber, ReadsTheLeadingDecimalNumber) {
    // Here an exponent counts, but only with digits after it: "1e2x" gives 100, while "1e" gives
    // 1.
    const std::pair<std::string, double> cases[] = {
        {"1.15", 1.15}, {"2.0 beta", 2.0}, {"", 0},          {"beta", 0},     {"-.5", -0.5},
        {"1e2x", 100},  {"1e", 1},         {"1.2e-1", 0.12}, {"１．２", 1.2}, {".", 0},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_DOUBLE_EQ(text::textToNumber(input), expected) << input;
    }
}

TEST(NumberToText, WritesTheShortestPlainForm) {
    EXPECT_EQ(text::numberToText(50.0), "50");
    EXPECT_EQ(text::numberToText(50.5), "50.5");
    EXPECT_EQ(text::numberToText(66.67), "66.67");
    EXPECT_EQ(text::numberToText(0.0), "0");
    EXPECT_EQ(text::numberToText(-0.0), "0");
    EXPECT_EQ(text::numberToText(1e20), "100000000000000000000");
    EXPECT_EQ(text::numberToText(2.0 / 3.0, 13), "0.6666666666667");
    EXPECT_EQ(text::numberToText(1234567.0, 13), "1234567");
    // Widened to double, 1.234f is about 1.23399997, so the text must be chosen by float
    // precision.
    EXPECT_EQ(text::floatToText(1.234f), "1.234");
    EXPECT_EQ(text::floatToText(2.5f), "2.5");
}

} // namespace
