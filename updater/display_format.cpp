/*
 * Formats numbers by cutting their decimal text instead of doing arithmetic, so no binary rounding
 * can push a digit up. The truncate functions turn the number into text, shorten it in cutFraction
 * and read it back.
 */
#include "updater/display_format.h"

#include "text/number.h"

#include <algorithm>
#include <cmath>

namespace updater {
namespace {

// Keeps the text up to `fractionDigits` digits after the point (no point at all for 0).
std::string cutFraction(const std::string& decimal, size_t fractionDigits) {
    // With three digits "2.6749" becomes "2.674"; a shorter fraction such as "2.5" is kept whole,
    // because substr stops at the end.
    const size_t point = decimal.find('.');
    if (point == std::string::npos) {
        return decimal;
    }
    return fractionDigits == 0 ? decimal.substr(0, point) : decimal.substr(0, point + 1 + fractionDigits);
}

double readBack(const std::string& decimal) {
    return text::textToNumber(decimal);
}

} // namespace

double truncateTo3(double x) {
    return readBack(cutFraction(text::numberToText(x), 3));
}
float truncateTo3(float x) {
    return static_cast<float>(readBack(cutFraction(text::floatToText(x), 3)));
}

double truncateToInt(double x) {
    return readBack(cutFraction(text::numberToText(x), 0));
}
float truncateToInt(float x) {
    return static_cast<float>(readBack(cutFraction(text::floatToText(x), 0)));
}

std::string formatFixed3(double x) {
    std::string decimal = text::numberToText(x);
    const size_t point = decimal.find('.');
    if (point == std::string::npos) {
        return decimal + ".000";
    }
    // Cuts or pads in one step: "2.5" becomes "2.500", "2.6749" becomes "2.674".
    decimal.resize(point + 4, '0');
    return decimal;
}

std::string formatHms(int64_t seconds) {
    // 3909 seconds give 1 hour, 65 - 60 = 5 minutes and 9 seconds.
    const int64_t hours = std::max<int64_t>(0, seconds / 3600);
    const int64_t minutes = std::max<int64_t>(0, seconds / 60 - hours * 60);
    const int64_t secs = std::max<int64_t>(0, seconds - hours * 3600 - minutes * 60);
    return std::to_string(hours) + "时" + std::to_string(minutes) + "分" + std::to_string(secs) + "秒";
}

int64_t toWholeCount(double x) {
    if (!std::isfinite(x)) {
        return 0;
    }
    // Just below 2^63, since casting a larger double to int64_t is undefined.
    constexpr double limit = 9.2e18;
    return static_cast<int64_t>(std::clamp(std::trunc(x), -limit, limit));
}

} // namespace updater
