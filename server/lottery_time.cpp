/*
 * Converts between Unix seconds and a calendar day plus second of day at a fixed UTC offset, and
 * writes and reads dates as text. Going to local time adds the offset first and then splits by
 * floored division, so day and second agree on both sides of 1970; unixOfLocal undoes both steps.
 * The two parsers share a reader that consumes digits from the front of the text, and a last check
 * that the day exists.
 */
#include "server/lottery_time.h"

#include <cstdio>

namespace server {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// Plain division rounds toward zero, which would put -1 second in day 0; with a divisor of 86400
// this gives day -1.
int64_t floorDiv(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

int64_t localSeconds(int64_t unixSeconds, int utcOffsetMinutes) {
    return unixSeconds + int64_t{utcOffsetMinutes} * 60;
}

// Reads an unsigned decimal number of `minDigits` to `maxDigits` digits from the front of `text`.
std::optional<int> takeNumber(std::string_view& text, size_t minDigits, size_t maxDigits) {
    size_t length = 0;
    int value = 0;
    // Stopping at maxDigits also keeps value far from int overflow, as callers ask for four digits
    // at most.
    while (length < text.size() && length < maxDigits && text[length] >= '0' && text[length] <= '9') {
        value = value * 10 + (text[length] - '0');
        ++length;
    }
    // On failure the text is left unconsumed.
    if (length < minDigits) {
        return std::nullopt;
    }
    text.remove_prefix(length);
    return value;
}

std::optional<sys_days> validDay(int year, int month, int day) {
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                                           std::chrono::day{unsigned(day)}};
    // Turns away days such as 2023-02-29 before the conversion, which does not itself reject them.
    if (!date.ok()) {
        return std::nullopt;
    }
    return sys_days{date};
}

} // namespace

// With offset 480, 57600 becomes 86400 local seconds, so day 1: 1970-01-02.
sys_days localDay(int64_t unixSeconds, int utcOffsetMinutes) {
    return sys_days{days{floorDiv(localSeconds(unixSeconds, utcOffsetMinutes), kSecondsPerDay)}};
}

int64_t localSecondOfDay(int64_t unixSeconds, int utcOffsetMinutes) {
    const int64_t local = localSeconds(unixSeconds, utcOffsetMinutes);
    return local - floorDiv(local, kSecondsPerDay) * kSecondsPerDay;
}

// Day 1, second 0 and offset 480 give 86400 - 28800 = 57600.
int64_t unixOfLocal(sys_days day, int64_t secondOfDay, int utcOffsetMinutes) {
    return int64_t{day.time_since_epoch().count()} * kSecondsPerDay + secondOfDay -
           int64_t{utcOffsetMinutes} * 60;
}

std::string localTimeText(int64_t unixSeconds, int utcOffsetMinutes) {
    const std::chrono::year_month_day date{localDay(unixSeconds, utcOffsetMinutes)};
    const int64_t second = localSecondOfDay(unixSeconds, utcOffsetMinutes);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(second / 3600), int(second / 60 % 60),
                  int(second % 60));
    return buffer;
}

std::string compactDateText(sys_days day) {
    const std::chrono::year_month_day date{day};
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%04d%02u%02u", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()));
    return buffer;
}

std::optional<sys_days> parseCompactDate(std::string_view text) {
    if (text.size() != 8) {
        return std::nullopt;
    }
    // The three fixed widths add up to the eight characters checked above, so nothing can be left
    // over.
    const auto year = takeNumber(text, 4, 4);
    const auto month = takeNumber(text, 2, 2);
    const auto day = takeNumber(text, 2, 2);
    if (!year || !month || !day) {
        return std::nullopt;
    }
    return validDay(*year, *month, *day);
}

std::optional<sys_days> parseDashedDate(std::string_view text) {
    const auto year = takeNumber(text, 4, 4);
    if (!year || text.empty() || text.front() != '-') {
        return std::nullopt;
    }
    text.remove_prefix(1);
    const auto month = takeNumber(text, 1, 2);
    if (!month || text.empty() || text.front() != '-') {
        return std::nullopt;
    }
    text.remove_prefix(1);
    const auto day = takeNumber(text, 1, 2);
    // Leftover text fails, so a third digit as in 2017-02-041 is refused.
    if (!day || !text.empty()) {
        return std::nullopt;
    }
    return validDay(*year, *month, *day);
}

int64_t systemUnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace server
