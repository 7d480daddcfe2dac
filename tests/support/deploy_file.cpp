/*
 * Makes deploy settings for tests, fixed or random, and turns them into the text of a deploy.ini.
 * Both kinds pass through the same text builder on their way to disk. A separate helper computes a
 * timetable string that can be put into the settings before they are written.
 */
#include "tests/support/deploy_file.h"

#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace testsupport {
namespace {

// The alphabet must not be empty: the distribution includes both its ends, so its upper bound is
// the last index, size() - 1.
std::string randomText(size_t length, const std::string& alphabet) {
    std::random_device source;
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += alphabet[pick(source)];
    }
    return text;
}

} // namespace

net::DeploySettings usableDeploySettings() {
    return {.fixedKey = "abcdefghijklmno", .answerFactor = 12345};
}

net::DeploySettings randomDeploySettings() {
    std::random_device source;
    std::uniform_int_distribution<int64_t> factor(1'000, 99'999'999);
    return {.fixedKey = randomText(15, "0123456789abcdefghijklmnopqrstuvwxyz"),
            .answerFactor = factor(source),
            .accessToken = randomText(24, "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")};
}

std::string deployFileText(const net::DeploySettings& settings) {
    std::string text = "[deploy]\n";
    text += "initHost=" + settings.initHost + "\n";
    text += "fixedKey=" + settings.fixedKey + "\n";
    text += "answerFactor=" + std::to_string(settings.answerFactor) + "\n";
    text += "accessToken=" + settings.accessToken + "\n";
    text += "lotteryUtcOffset=" + std::to_string(settings.lotteryUtcOffsetMinutes) + "\n";
    text += "lotteryTimetable=" + settings.lotteryTimetable + "\n";
    text += "lotteryName=" + settings.lotteryName + "\n";
    text += "publicBaseUrl=" + settings.publicBaseUrl + "\n";
    text += "trustedProxies=" + settings.trustedProxies + "\n";
    return text;
}

// Centres a window of 900 minutes on the local minute and shifts it to stay within the day. Unix
// time 0 at offset 480 is minute 480, so the window starts at 30 and the result is
// "00:30-15:29/1". At minute 1430 the start is held at 540, giving "09:00-23:59/1".
std::string oneDrawAMinuteAround(int64_t unixSeconds, int utcOffsetMinutes) {
    constexpr int64_t kMinutesADay = 1440;
    constexpr int64_t kDraws = 900;
    // The remainder of a negative number is negative in C++, so a day is added and the remainder
    // taken again: -60 becomes 1380.
    const int64_t localMinute =
        (((unixSeconds / 60 + utcOffsetMinutes) % kMinutesADay) + kMinutesADay) % kMinutesADay;
    const int64_t first = std::clamp<int64_t>(localMinute - kDraws / 2, 0, kMinutesADay - kDraws);
    const auto clock = [](int64_t minute) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(minute / 60),
                      static_cast<int>(minute % 60));
        return std::string(text);
    };
    // The end is itself a draw minute, hence the - 1 for 900 draws.
    return clock(first) + "-" + clock(first + kDraws - 1) + "/1";
}

std::string writeDeployFile(const std::string& path, const net::DeploySettings& settings) {
    writeFile(path, deployFileText(settings));
    return path;
}

} // namespace testsupport
