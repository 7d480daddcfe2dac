#include "draws/draw_statistics.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace draws {
namespace {

// Worked by hand, oldest first; the rows that are not five digits are no draws.
const std::vector<std::string> kHistory{"01234", "56789", "1234", "01234", "11111", "12a45", "13579"};

TEST(DrawStatistics, OmissionAndItsRecordOverAHandWorkedHistory) {
    const DrawStatistics figures = drawStatistics(kHistory);
    EXPECT_EQ(figures.draws, 5);
    EXPECT_EQ(figures.windowDraws, 5); // a window longer than the history counts it all
    EXPECT_EQ(figures.window, kDefaultStatisticsWindow);

    // 万: 0 5 0 1 1
    const PositionStatistics& first = figures.positions[0];
    EXPECT_EQ(first.name, "万");
    //                                   0  1  2  3  4  5  6  7  8  9
    EXPECT_EQ(first.counts, (DigitFigures{2, 2, 0, 0, 0, 1, 0, 0, 0, 0}));
    // 1 came in the newest draw; 2 never came: the history's length.
    EXPECT_EQ(first.omission, (DigitFigures{2, 0, 5, 5, 5, 3, 5, 5, 5, 5}));
    // 0 and 5: the record is the current stretch; 1: the three draws before it first came.
    EXPECT_EQ(first.maxOmission, (DigitFigures{2, 3, 5, 5, 5, 3, 5, 5, 5, 5}));
    EXPECT_DOUBLE_EQ(first.omissionChance[0], 0.81);
    EXPECT_DOUBLE_EQ(first.omissionChance[1], 1);
    EXPECT_DOUBLE_EQ(first.omissionChance[5], 0.729);
    // (1.5² + 1.5² + 0.5² + 7 · 0.5²) / 0.5
    EXPECT_DOUBLE_EQ(first.chi2, 13);

    // 个: 4 9 4 1 9
    EXPECT_EQ(figures.positions[4].omission, (DigitFigures{5, 1, 5, 5, 2, 5, 5, 5, 5, 0}));
    EXPECT_EQ(figures.positions[4].maxOmission, (DigitFigures{5, 3, 5, 5, 2, 5, 5, 5, 5, 2}));
}

TEST(DrawStatistics, RunsEndingWithTheNewestDrawAtEveryPosition) {
    const DrawStatistics figures = drawStatistics(kHistory);
    struct Expected {
        std::string_view bigSmall;
        int64_t bigSmallLength;
        std::string_view oddEven;
        int64_t oddEvenLength;
    };
    const Expected expected[kPositions] = {
        {"小", 3, "单", 2}, // 0 5 0 1 1
        {"小", 3, "单", 3}, // 1 6 1 1 3
        {"大", 1, "单", 2}, // 2 7 2 1 5
        {"大", 1, "单", 3}, // 3 8 3 1 7
        {"大", 1, "单", 2}, // 4 9 4 1 9
    };
    for (size_t position = 0; position < kPositions; ++position) {
        const PositionStatistics& at = figures.positions[position];
        const Expected& e = expected[position];
        EXPECT_EQ(at.bigSmallRun.side, e.bigSmall) << at.name;
        EXPECT_EQ(at.bigSmallRun.length, e.bigSmallLength) << at.name;
        EXPECT_DOUBLE_EQ(at.bigSmallRun.chance, std::pow(0.5, e.bigSmallLength - 1)) << at.name;
        EXPECT_EQ(at.oddEvenRun.side, e.oddEven) << at.name;
        EXPECT_EQ(at.oddEvenRun.length, e.oddEvenLength) << at.name;
        EXPECT_DOUBLE_EQ(at.oddEvenRun.chance, std::pow(0.5, e.oddEvenLength - 1)) << at.name;
    }
}

TEST(DrawStatistics, WithoutDrawsEveryFigureIsEmptyAndChanceHolds) {
    const DrawStatistics figures = drawStatistics(std::vector<std::string>{"", "123456", "-1234"});
    EXPECT_EQ(figures.draws, 0);
    for (const PositionStatistics& at : figures.positions) {
        EXPECT_EQ(at.omission, DigitFigures{});
        EXPECT_EQ(at.chi2, 0);
        EXPECT_EQ(at.p, 1);
        EXPECT_EQ(at.bigSmallRun.length, 0);
        EXPECT_EQ(at.bigSmallRun.side, "");
    }
    EXPECT_EQ(figures.verdict(), "与随机一致");
}

TEST(DrawStatistics, HolmVerdictAcrossTheFivePositions) {
    // 40 draws in which only 十 is lopsided: always 0 or 1, the rest as even as ten digits can be.
    std::vector<std::string> lopsided;
    for (int i = 0; i < 40; ++i) {
        const char d = static_cast<char>('0' + i % 10);
        lopsided.push_back(std::string{d, d, d, static_cast<char>('0' + i % 2), d});
    }
    const DrawStatistics figures = drawStatistics(lopsided);
    EXPECT_EQ(figures.verdict(), "偏离随机");
    EXPECT_DOUBLE_EQ(figures.positions[3].chi2, 160); // (20 − 4)² · 2 / 4 + 8 · 4
    EXPECT_LT(figures.positions[3].pHolm, 0.05);
    EXPECT_DOUBLE_EQ(figures.positions[3].pHolm, 5 * figures.positions[3].p);
    EXPECT_EQ(figures.positions[0].chi2, 0);
    EXPECT_EQ(figures.positions[0].pHolm, 1);

    // The hand-worked history: χ² 13 at 万 (p 0.16) is ordinary, the more so as one of five.
    EXPECT_EQ(drawStatistics(kHistory).verdict(), "与随机一致");
}

// The running tally against the figures worked out directly from the whole list, after every draw of a
// random history: the window's ring and the stretches must agree at every length.
TEST(DrawStatistics, RunningTallyAgreesWithTheFiguresWorkedFromScratch) {
    constexpr int32_t kWindow = 7;
    std::mt19937 random(17);
    std::vector<std::string> results;
    HistoryTally tally(kWindow);
    for (int draw = 0; draw < 60; ++draw) {
        std::string result;
        for (size_t position = 0; position < kPositions; ++position) {
            result += static_cast<char>('0' + random() % 4); // few digits: many repeats and long gaps
        }
        results.push_back(result);
        ASSERT_TRUE(tally.add(result));
        const DrawStatistics figures = tally.statistics();
        const int64_t n = static_cast<int64_t>(results.size());
        for (size_t position = 0; position < kPositions; ++position) {
            DigitFigures counts{};
            DigitFigures omission{};
            DigitFigures record{};
            for (size_t digit = 0; digit < kDigits; ++digit) {
                int64_t stretch = 0;
                for (int64_t i = 0; i < n; ++i) {
                    const bool came = size_t(results[size_t(i)][position] - '0') == digit;
                    stretch = came ? 0 : stretch + 1;
                    record[digit] = std::max(record[digit], stretch);
                    counts[digit] += came && i >= n - kWindow ? 1 : 0;
                }
                omission[digit] = stretch;
            }
            const PositionStatistics& at = figures.positions[position];
            ASSERT_EQ(at.counts, counts) << "after " << n << " at " << at.name;
            ASSERT_EQ(at.omission, omission) << "after " << n << " at " << at.name;
            ASSERT_EQ(at.maxOmission, record) << "after " << n << " at " << at.name;
        }
    }
}

TEST(DrawStatistics, ChancesAsTheViewsWriteThem) {
    EXPECT_NEAR(omissionChance(22), 0.0985, 0.00005);
    EXPECT_EQ(percentText(omissionChance(22)), "9.8%");
    EXPECT_EQ(percentText(1), "100%");
    EXPECT_EQ(percentText(0.25), "25%");
    EXPECT_EQ(percentText(0.0035), "0.35%");
    EXPECT_EQ(percentText(0.00001), "<0.01%");
    EXPECT_EQ(runChance(1), 1);
    EXPECT_EQ(runChance(4), 0.125);
}

} // namespace
} // namespace draws
