#include "updater/display_format.h"
#include "updater/progress_texts.h"

#include <gtest/gtest.h>

namespace updater {
namespace {

TEST(DisplayFormat, CutsTowardZeroOnTheDecimalText) {
    EXPECT_DOUBLE_EQ(truncateTo3(1.234567), 1.234);
    EXPECT_DOUBLE_EQ(truncateTo3(2.0), 2.0);
    EXPECT_DOUBLE_EQ(truncateTo3(-1.23456), -1.234);
    EXPECT_DOUBLE_EQ(truncateTo3(0.0009), 0.0);
    // The single-precision form reads the float's own shortest text: 2.675f is 2.67499995... as a double.
    EXPECT_FLOAT_EQ(truncateTo3(2.675f), 2.675f);
    EXPECT_DOUBLE_EQ(truncateTo3(static_cast<double>(2.675f)), 2.674);

    EXPECT_DOUBLE_EQ(truncateToInt(49.999), 49.0);
    EXPECT_DOUBLE_EQ(truncateToInt(-3.7), -3.0);
    EXPECT_FLOAT_EQ(truncateToInt(126.3616f), 126.0f);
    EXPECT_EQ(toWholeCount(1.0 / 0.0), 0);
}

TEST(DisplayFormat, FixedThreeDecimalsAndHoursMinutesSeconds) {
    EXPECT_EQ(formatFixed3(1.234567), "1.234");
    EXPECT_EQ(formatFixed3(2), "2.000");
    EXPECT_EQ(formatFixed3(0.5), "0.500");
    EXPECT_EQ(formatFixed3(0.0004), "0.000");

    EXPECT_EQ(formatHms(3725), "1时2分5秒");
    EXPECT_EQ(formatHms(0), "0时0分0秒");
    EXPECT_EQ(formatHms(59), "0时0分59秒");
    EXPECT_EQ(formatHms(90061), "25时1分1秒");
    EXPECT_EQ(formatHms(-5), "0时0分0秒");
}

TEST(ProgressTexts, TwoAndAHalfMegabytesWithOnePointTwoThreeFourDone) {
    const float totalMB = totalMegabytes(2'500'000);
    EXPECT_EQ(totalText(totalMB), "2.5M");
    EXPECT_EQ(receivedText(1'234'567, totalText(totalMB)), "正在下载：1.234M/2.5M");

    const ProgressFigures figures = progressFigures(1'234'567, 123'456, 2'500'000);
    EXPECT_EQ(figures.percentText, "49%");
    EXPECT_EQ(figures.barWidthPx, 126);
    EXPECT_EQ(figures.speedText, "下载速度：123KB");
    // (2.5 - 1.234) MB at 0.123 MB a second.
    EXPECT_EQ(figures.remainingText, "剩余时间：0时0分10秒");
}

TEST(ProgressTexts, RemainingTimeAndSilentSeconds) {
    // 465.625 MB left at 125 KB a second (both exact in single precision): 3,725 seconds.
    EXPECT_EQ(progressFigures(0, 125'000, 465'625'000).remainingText, "剩余时间：1时2分5秒");
    // Single precision as the window computes it: 3.725 / 0.001 is 3724.9998 there, cut to 3724.
    EXPECT_EQ(progressFigures(0, 1'000, 3'725'000).remainingText, "剩余时间：1时2分4秒");
    const ProgressFigures silent = progressFigures(1'000'000, 999, 2'000'000);
    EXPECT_EQ(silent.remainingText, "剩余时间：正在重新连接……");
    EXPECT_EQ(silent.speedText, "下载速度：0KB");
    EXPECT_EQ(silent.percentText, "50%");
}

TEST(ProgressTexts, EndsAndOddLengths) {
    const ProgressFigures done = progressFigures(2'500'000, 0, 2'500'000);
    EXPECT_EQ(done.percentText, "100%");
    EXPECT_EQ(done.barWidthPx, kFullBarWidthPx);
    // More than announced never draws past the bar's end.
    EXPECT_EQ(progressFigures(5'000'000, 0, 2'500'000).barWidthPx, kFullBarWidthPx);
    // Under 1,000 bytes the total is 0 MB: the bytes themselves give the fraction.
    EXPECT_EQ(totalText(totalMegabytes(999)), "0M");
    const ProgressFigures tiny = progressFigures(500, 500, 999);
    EXPECT_EQ(tiny.percentText, "50%");
    EXPECT_EQ(tiny.barWidthPx, 128);
    EXPECT_EQ(elapsedText(61), "已用时间：0时1分1秒");
    EXPECT_EQ(elapsedText(86'400 + 3'725), "已用时间：1时2分5秒");
}

} // namespace
} // namespace updater
