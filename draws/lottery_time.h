#pragma once
// Date-time texts of the lottery server. They are the lottery's local time, so they are read with the
// lottery's UTC offset, never with the offset of the machine the client runs on.

#include <cstdint>
#include <optional>
#include <string_view>

namespace draws {

// Reads "YYYY-MM-DD HH:MM:SS" as Unix seconds. Lenient where servers differ: "/" or "-" in the date, one
// space or "T" before the time, one or two digits for every part but the year, seconds optional, and
// 24:00:00 for the midnight that ends a day. Anything else, or a date that does not exist, gives nothing.
std::optional<int64_t> lotteryTimeToUnix(std::string_view text, int utcOffsetMinutes);

// The system clock in whole Unix seconds.
int64_t unixSecondsNow();

} // namespace draws
