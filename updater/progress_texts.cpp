/*
 * Turns byte counts into the window's texts and bar width, keeping nothing between calls.
 * progressFigures reduces the total and received bytes to megabytes, forms one fraction from them
 * for both the percentage and the bar, and takes the speed from the recent bytes alone. That speed
 * then gives the remaining time.
 */
#include "updater/progress_texts.h"

#include "text/number.h"
#include "updater/display_format.h"

#include <algorithm>

namespace updater {
namespace {

constexpr double kBytesPerMegabyte = 1'000'000;
constexpr double kBytesPerShownKilobyte = 1'000;
constexpr float kShownKilobytesPerMegabyte = 1'000;
// Below this many megabytes a second nothing arrived during the last second.
constexpr float kSilentSpeedMB = 0.0000001f;

float megabytesCutTo3(int64_t bytes) {
    return static_cast<float>(truncateTo3(static_cast<double>(bytes) / kBytesPerMegabyte));
}

// doneMB / totalMB, except that a file shorter than 1,000 bytes (totalMB 0) counts its bytes directly.
float doneFraction(float doneMB, float totalMB, int64_t receivedBytes, int64_t totalBytes) {
    if (totalMB > 0) {
        return doneMB / totalMB;
    }
    // With totalMB 0, 150 bytes of a 600-byte file give 0.25. A total of 0 gives 0 instead of a
    // division by zero.
    return totalBytes > 0 ? static_cast<float>(receivedBytes) / static_cast<float>(totalBytes) : 0.0f;
}

} // namespace

float totalMegabytes(int64_t totalBytes) {
    return megabytesCutTo3(totalBytes);
}

std::string totalText(float totalMB) {
    return text::floatToText(totalMB) + "M";
}

std::string receivedText(int64_t receivedBytes, const std::string& totalText) {
    return "正在下载：" + formatFixed3(static_cast<double>(receivedBytes) / kBytesPerMegabyte) + "M/" +
           totalText;
}

std::string elapsedText(int64_t elapsedSeconds) {
    constexpr int64_t kSecondsPerDay = 86'400;
    // Whole days drop out: 90,061 seconds leave 3,661, shown as 1 hour, 1 minute and 1 second.
    return "已用时间：" + formatHms(elapsedSeconds % kSecondsPerDay);
}

ProgressFigures progressFigures(int64_t receivedBytes, int64_t recentBytes, int64_t totalBytes) {
    const float totalMB = totalMegabytes(totalBytes);
    const float doneMB = megabytesCutTo3(receivedBytes);
    const int64_t speedK =
        toWholeCount(truncateToInt(static_cast<double>(recentBytes) / kBytesPerShownKilobyte));
    const float fraction = doneFraction(doneMB, totalMB, receivedBytes, totalBytes);

    ProgressFigures figures;
    figures.percentText = std::to_string(toWholeCount(truncateToInt(fraction * 100))) + "%";
    const int64_t width = toWholeCount(truncateToInt(fraction * kFullBarWidthPx));
    // More bytes than the total would make the fraction exceed 1; the clamp keeps the picture
    // within its 256 pixels and the cast to int in range.
    figures.barWidthPx = static_cast<int>(std::clamp<int64_t>(width, 0, kFullBarWidthPx));
    figures.speedText = "下载速度：" + std::to_string(speedK) + "KB";

    const float speedMB = static_cast<float>(speedK) / kShownKilobytesPerMegabyte;
    // speedK is whole, so any second under 1,000 bytes lands here too. This branch also keeps a
    // zero speed out of the division below.
    if (speedMB <= kSilentSpeedMB) {
        figures.remainingText = "剩余时间：正在重新连接……";
    } else {
        const int64_t seconds = toWholeCount(truncateToInt((totalMB - doneMB) / speedMB));
        figures.remainingText = "剩余时间：" + formatHms(seconds);
    }
    return figures;
}

} // namespace updater
