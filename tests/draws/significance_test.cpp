#include "draws/significance.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace draws {
namespace {

TEST(Significance, TwoSidedNormalPValueOfKnownZ) {
    struct Case {
        double z;
        double p;
    };
    const Case cases[] = {{0, 1}, {1.96, 0.05}, {-1.96, 0.05}, {1, 0.3173}, {3, 0.0027}, {INFINITY, 0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(twoSidedNormalPValue(c.z), c.p, 0.00005) << c.z;
    }
}

TEST(Significance, ChiSquarePValueMatchesTheTables) {
    // Critical values of the χ² law as printed in statistics tables (three decimals), odd and even
    // degrees, and the nine of ten digit counts.
    struct Case {
        double x;
        int degrees;
        double p;
    };
    const Case cases[] = {
        {0, 9, 1},         {-1, 9, 1},         {8.343, 9, 0.5},    {14.684, 9, 0.10}, {16.919, 9, 0.05},
        {21.666, 9, 0.01}, {27.877, 9, 0.001}, {3.841, 1, 0.05},   {6.635, 1, 0.01},  {5.991, 2, 0.05},
        {7.815, 3, 0.05},  {11.070, 5, 0.05},  {18.307, 10, 0.05}, {2.088, 9, 0.99},  {200, 9, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(chiSquarePValue(c.x, c.degrees), c.p, c.p * 0.001 + 1e-12)
            << c.x << " with " << c.degrees;
    }
}

TEST(Significance, HolmAdjustsTheFamilyInItsOwnOrder) {
    struct Case {
        const char* label;
        std::vector<double> p;
        std::vector<double> adjusted;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"one test keeps its own", {0.03}, {0.03}},
        // sorted 0.005·4, 0.01·3, 0.03·2, then 0.04·1 raised to the 0.06 before it
        {"step-down, monotone", {0.01, 0.04, 0.03, 0.005}, {0.03, 0.06, 0.06, 0.02}},
        {"at most 1", {0.4, 0.45, 0.9}, {1, 1, 1}},
        {"ties", {0.02, 0.02}, {0.04, 0.04}},
        // plan-backtest --summary --all over the sample draws: the one plan below 5 % alone
        {"eleven plans",
         {0.9170, 0.2025, 0.6278, 0.0695, 0.4492, 0.0985, 0.4257, 0.0105, 0.2309, 1, 0.9882},
         {1, 1, 1, 0.695, 1, 0.8865, 1, 0.1155, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<double> adjusted = holmAdjusted(c.p);
        ASSERT_EQ(adjusted.size(), c.adjusted.size()) << c.label;
        for (size_t i = 0; i < adjusted.size(); ++i) {
            EXPECT_NEAR(adjusted[i], c.adjusted[i], 1e-12) << c.label << " #" << i;
        }
    }
}

} // namespace
} // namespace draws
