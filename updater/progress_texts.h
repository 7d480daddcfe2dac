#pragma once
// What the updater's window shows about a transfer, computed from byte counts alone so that the exact
// texts can be checked without a window or a network.

#include <cstdint>
#include <string>

namespace updater {

// Width of the progress picture when the transfer is complete.
inline constexpr int kFullBarWidthPx = 256;

// The file's length in megabytes, cut to three decimals and held in single precision.
float totalMegabytes(int64_t totalBytes);

// "2.5M": the total in megabytes in its shortest form.
std::string totalText(float totalMB);

// "正在下载：1.234M/2.5M", refreshed by the counter tick.
std::string receivedText(int64_t receivedBytes, const std::string& totalText);

// "已用时间：1时2分5秒": the time of day of a clock that started at midnight.
std::string elapsedText(int64_t elapsedSeconds);

// Everything the progress tick derives from one second of the transfer.
struct ProgressFigures {
    std::string percentText;   // "49%"
    int barWidthPx = 0;        // 0 .. kFullBarWidthPx
    std::string speedText;     // "下载速度：123KB"
    std::string remainingText; // "剩余时间：1时2分5秒", or the reconnecting text after a silent second
};

// receivedBytes: bytes in the file so far; recentBytes: bytes that arrived during the last second.
ProgressFigures progressFigures(int64_t receivedBytes, int64_t recentBytes, int64_t totalBytes);

} // namespace updater
