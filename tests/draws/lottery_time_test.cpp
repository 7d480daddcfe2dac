#include "draws/draw_watcher.h"
#include "draws/lottery_time.h"

#include <gtest/gtest.h>

namespace {

constexpr int kChinaMinutes = 480;
constexpr int64_t kNoonUtc = 1486209600; // 2017-02-04 12:00:00 UTC

TEST(LotteryTime, ReadsTheServersFormsInTheLotteryZone) {
    struct Case {
        const char* text;
        int offsetMinutes;
        std::optional<int64_t> unix;
    };
    const Case cases[] = {
        {"2017-02-04 20:00:00", kChinaMinutes, kNoonUtc},
        {"2017/02/04 20:00:00", kChinaMinutes, kNoonUtc},
        {"2017-02-04T20:00:00", kChinaMinutes, kNoonUtc},
        {"2017-2-4 20:0:0", kChinaMinutes, kNoonUtc},
        {"2017-02-04 20:00", kChinaMinutes, kNoonUtc},
        {"2017-02-04 12:00:00", 0, kNoonUtc},
        {"2017-02-04 06:30:00", -330, kNoonUtc},
        {"2017-02-03 24:00:00", kChinaMinutes, kNoonUtc - 20 * 3600},
        {"2016-02-29 00:00:00", 0, 1456704000},
        {"1970-01-01 08:00:00", kChinaMinutes, 0},
        {"", kChinaMinutes, std::nullopt},
        {"2017-02-04", kChinaMinutes, std::nullopt},
        {"2017-02-04  20:00:00", kChinaMinutes, std::nullopt},
        {"2017-02-04 20:00:00Z", kChinaMinutes, std::nullopt},
        {"2017-02-04 20:00:00.000", kChinaMinutes, std::nullopt},
        {"2017-02-30 20:00:00", kChinaMinutes, std::nullopt},
        {"2017-13-01 20:00:00", kChinaMinutes, std::nullopt},
        {"2017-02-04 24:00:01", kChinaMinutes, std::nullopt},
        {"2017-02-04 20:60:00", kChinaMinutes, std::nullopt},
        {"17-02-04 20:00:00", kChinaMinutes, std::nullopt},
        {"２０１７-02-04 20:00:00", kChinaMinutes, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(draws::lotteryTimeToUnix(c.text, c.offsetMinutes), c.unix);
    }
}

TEST(DrawWatcher, FormatRemainingWritesMinutesAndSecondsWithAFullWidthColon) {
    const std::pair<int64_t, const char*> cases[] = {
        {125, "02：05"}, {59, "00：59"},    {0, "00：00"}, {-1, ""},
        {600, "10：00"}, {6000, "100：00"}, {-3600, ""},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(draws::DrawWatcher::formatRemaining(seconds), text) << seconds;
    }
}

} // namespace
