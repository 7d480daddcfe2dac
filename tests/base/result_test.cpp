/*
 * Checks the result type through two small helpers: one refuses odd numbers, the other calls it
 * twice, handing the first failure on unchanged and putting a prefix before the second.
 */
#include "base/result.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

base::Result<int> half(int number) {
    if (number % 2 != 0) {
        return base::fail(std::to_string(number) + " 不是偶数");
    }
    return number / 2;
}

base::Result<void> halveTwice(int number, int& out) {
    auto once = half(number);
    if (!once) {
        return once.failure();
    }
    // Halving 6 gives 3, which is odd, so this second call fails; out is written only once both
    // calls have succeeded.
    auto twice = half(*once);
    if (!twice) {
        return base::fail("第二次：" + twice.error());
    }
    out = *twice;
    return base::ok();
}

TEST(Result, CarriesTheValueOrTheReasonAndPassesAFailureOn) {
    EXPECT_EQ(half(8).value(), 4);
    EXPECT_EQ(half(7).error(), "7 不是偶数");
    int out = 0;
    EXPECT_TRUE(halveTwice(8, out));
    EXPECT_EQ(out, 2);
    EXPECT_EQ(halveTwice(7, out).error(), "7 不是偶数");
    EXPECT_EQ(halveTwice(6, out).error(), "第二次：3 不是偶数");
    EXPECT_EQ(half(7).valueOr(-1), -1);
}

TEST(Result, HoldsValuesThatCanOnlyMove) {
    base::Result<std::unique_ptr<int>> made = std::make_unique<int>(5);
    ASSERT_TRUE(made);
    // A unique_ptr cannot be copied, so value() must be called on an rvalue to move the pointer
    // out.
    std::unique_ptr<int> taken = std::move(made).value();
    EXPECT_EQ(*taken, 5);
}

TEST(ResultDeathTest, ReadingTheWrongSideStopsTheProgram) {
    // The expected text is a regular expression, hence the escaped brackets.
    EXPECT_DEATH((void)half(7).value(), "value\\(\\) of a failure: 7");
    EXPECT_DEATH((void)half(8).error(), "error\\(\\) of a success");
}

} // namespace
