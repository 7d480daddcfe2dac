#include "plans/digits.h"
#include "plans/random_source.h"

#include <gtest/gtest.h>

namespace plans {
namespace {

DrawDigits digitsOf(std::string_view draw) {
    DrawDigits digits;
    for (size_t i = 0; i < digits.size(); ++i) {
        digits[i] = std::string(1, draw[i]);
    }
    return digits;
}

TEST(RandomSource, FollowsTheLinearCongruentialSequence) {
    RandomSource one(1);
    EXPECT_EQ(one.between(0, 9), 1); // first raw value 41
    EXPECT_EQ(one.nextValue(), 18467);
    EXPECT_EQ(one.nextValue(), 6334);

    RandomSource minusOne(-1);           // the state is the seed's two's-complement value
    EXPECT_EQ(minusOne.nextValue(), 35); // state 0xFFFFFFFF, not a clamped 0
}

TEST(RandomSource, BoundsAreNormalised) {
    struct Case {
        int32_t lo, hi, expected; // from a generator seeded with 1: raw value 41
    };
    const Case cases[] = {
        {0, 9, 1},   // 41 mod 10
        {9, 0, 1},   // bounds in either order
        {-5, 9, 1},  // a negative bound counts as 0
        {3, 3, 3},   // equal bounds give the bound
        {-4, -2, 0}, // both negative: 0
        {10, 19, 11}, {0, 99999, 41},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RandomSource(1).between(c.lo, c.hi), c.expected) << c.lo << ".." << c.hi;
    }
    RandomSource random(1);
    random.between(7, 7); // does not advance the generator
    EXPECT_EQ(random.nextValue(), 41);
}

TEST(DistinctDigits, DrawsDifferentDigitsSortedWithoutALeadingZeroDraw) {
    // Seed 4008 draws 7, 0, 7, 4: the repeated 7 is discarded, 0 is taken once a digit is held.
    RandomSource random(4008);
    EXPECT_EQ(distinctDigits(random, 3), "047");

    random = RandomSource(99);
    EXPECT_EQ(distinctDigits(random, 10), "0123456789");
    EXPECT_EQ(distinctDigits(random, 0), "");
    EXPECT_EQ(distinctDigits(random, 12), "0123456789"); // capped, never endless

    for (int32_t seed = 0; seed < 2000; ++seed) {
        RandomSource seeded(seed);
        ASSERT_NE(distinctDigits(seeded, 1), "0") << "seed " << seed;
    }
}

TEST(DigitAddressing, SlicesAndPositionsOf06738) {
    const DrawDigits digits = digitsOf("06738");
    struct SliceCase {
        int32_t start, length;
        const char* expected;
    };
    const SliceCase slices[] = {
        {-1, 3, "738"}, {1, 3, "067"}, {2, 3, "673"},    {1, 5, "06738"}, {-1, 1, "8"}, {-2, 2, "73"},
        {0, 3, ""},     {4, 3, "38"},  {-1, 7, "06738"}, {6, 1, ""},      {-6, 1, ""},  {1, 0, ""},
    };
    for (const SliceCase& c : slices) {
        EXPECT_EQ(digitSlice(digits, c.start, c.length), c.expected) << c.start << "," << c.length;
    }
    struct PositionCase {
        int32_t position;
        const char* expected;
    };
    const PositionCase positions[] = {{-1, "8"}, {2, "6"}, {1, "0"}, {5, "8"},
                                      {-5, "0"}, {0, ""},  {6, ""},  {-6, ""}};
    for (const PositionCase& c : positions) {
        EXPECT_EQ(digitAt(digits, c.position), c.expected) << c.position;
    }
}

TEST(DigitAddressing, DigitValueReadsNonDigitsAsZero) {
    EXPECT_EQ(digitValue("7"), 7);
    EXPECT_EQ(digitValue("x"), 0);
    EXPECT_EQ(digitValue(""), 0);
    EXPECT_EQ(digitValue("７"), 7); // full-width digits read like their ASCII forms
}

} // namespace
} // namespace plans
