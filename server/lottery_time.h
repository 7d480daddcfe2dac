#pragma once
// Calendar arithmetic in the lottery's local time, a fixed offset from UTC (no daylight saving).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

inline constexpr int64_t kSecondsPerDay = 86'400;

// The lottery-local calendar day that contains the moment.
std::chrono::sys_days localDay(int64_t unixSeconds, int utcOffsetMinutes);

// Seconds since lottery-local midnight, 0 to 86399.
int64_t localSecondOfDay(int64_t unixSeconds, int utcOffsetMinutes);

// The moment at `secondOfDay` seconds after lottery-local midnight of `day` (86400 is the next midnight).
int64_t unixOfLocal(std::chrono::sys_days day, int64_t secondOfDay, int utcOffsetMinutes);

// "YYYY-MM-DD HH:MM:SS" in the lottery's local time.
std::string localTimeText(int64_t unixSeconds, int utcOffsetMinutes);

// Eight digits, year month day: 20261214.
std::string compactDateText(std::chrono::sys_days day);

// Reads eight digits year month day; nothing for anything else or a day that does not exist.
std::optional<std::chrono::sys_days> parseCompactDate(std::string_view text);

// Reads a day written year-month-day with or without leading zeros (2017-2-4, 2017-02-04).
std::optional<std::chrono::sys_days> parseDashedDate(std::string_view text);

// Now, in whole seconds since 1970 UTC.
int64_t systemUnixSeconds();

} // namespace server
