#pragma once
// The lottery's local time: a fixed offset from UTC (deployment setting lotteryUtcOffset, no daylight
// saving), never the time zone of the machine a program runs on. Server times and dates are written and
// read here.
//
//   localDay, localSecondOfDay, unixOfLocal   a moment <-> a lottery-local day and second of that day
//   localTimeText, lotteryTimeToUnix          "YYYY-MM-DD HH:MM:SS" written and read in lottery time
//   compactDateText, parseCompactDate         the eight-digit date of issue numbers: 20170204
//   parseDashedDate                           a day as the draw calls send it: 2017-2-4 or 2017-02-04

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace draws {

inline constexpr int64_t kSecondsPerDay = 86'400;

// Division that rounds towards minus infinity: the whole periods before a moment, also before 1970.
int64_t floorDivide(int64_t value, int64_t divisor);

// The lottery-local calendar day that contains the moment.
std::chrono::sys_days localDay(int64_t unixSeconds, int utcOffsetMinutes);

// Seconds since lottery-local midnight, 0 to 86399.
int64_t localSecondOfDay(int64_t unixSeconds, int utcOffsetMinutes);

// The moment at `secondOfDay` seconds after lottery-local midnight of `day` (86400 is the next midnight).
int64_t unixOfLocal(std::chrono::sys_days day, int64_t secondOfDay, int utcOffsetMinutes);

// "YYYY-MM-DD HH:MM:SS" in the lottery's local time.
std::string localTimeText(int64_t unixSeconds, int utcOffsetMinutes);

// Reads "YYYY-MM-DD HH:MM:SS" as Unix seconds. Lenient where servers differ: "/" or "-" in the date, one
// space or "T" before the time, one or two digits for every part but the year, seconds optional, and
// 24:00:00 for the midnight that ends a day. Anything else, or a date that does not exist, gives nothing.
std::optional<int64_t> lotteryTimeToUnix(std::string_view text, int utcOffsetMinutes);

// Eight digits, year month day: 20261214.
std::string compactDateText(std::chrono::sys_days day);

// Reads eight digits year month day; nothing for anything else or a day that does not exist.
std::optional<std::chrono::sys_days> parseCompactDate(std::string_view text);

// Reads a day written year-month-day with or without leading zeros (2017-2-4, 2017-02-04).
std::optional<std::chrono::sys_days> parseDashedDate(std::string_view text);

} // namespace draws
