/*
 * Converts between Unix seconds and calendar days or text at a fixed offset from UTC. Going out,
 * the offset is added first and the sum is split by floored division into a day and a second of
 * that day. Coming in, small readers each take what they matched off the front of a shared view,
 * so the order of their calls is the accepted format. Parsed dates pass validDay before use, and
 * unixOfLocal takes the offset off again.
 */
#include "draws/lottery_time.h"

#include <cstdio>

namespace draws {
namespace {

using std::chrono::sys_days;

constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kSecondsPerMinute = 60;

int64_t localSeconds(int64_t unixSeconds, int utcOffsetMinutes) {
    return unixSeconds + int64_t{utcOffsetMinutes} * kSecondsPerMinute;
}

// Reads `minDigits` to `maxDigits` decimal digits from the front of the text.
std::optional<int> readNumber(std::string_view& text, size_t minDigits, size_t maxDigits) {
    // With too few digits the view stays untouched; otherwise just the digits read are removed.
    // Reading four digits from "20170" gives 2017 and leaves "0", so a separator read next fails.
    // Callers ask for four digits at most, which keeps the value well inside int.
    size_t count = 0;
    int value = 0;
    while (count < maxDigits && count < text.size() && text[count] >= '0' && text[count] <= '9') {
        value = value * 10 + (text[count] - '0');
        ++count;
    }
    if (count < minDigits) {
        return std::nullopt;
    }
    text.remove_prefix(count);
    return value;
}

bool readSeparator(std::string_view& text, std::string_view allowed) {
    if (text.empty() || allowed.find(text.front()) == std::string_view::npos) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

// The check must come before the conversion: sys_days would roll 2017-02-29 on to 1 March instead
// of refusing it.
std::optional<sys_days> validDay(int year, int month, int day) {
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                                           std::chrono::day{unsigned(day)}};
    if (!date.ok()) {
        return std::nullopt;
    }
    return sys_days{date};
}

// A day at the front of the text: four-digit year, then month and day of one or two digits, each after
// one of the `separators`.
std::optional<sys_days> readDay(std::string_view& text, std::string_view separators) {
    const auto year = readNumber(text, 4, 4);
    if (!year || !readSeparator(text, separators)) {
        return std::nullopt;
    }
    const auto month = readNumber(text, 1, 2);
    if (!month || !readSeparator(text, separators)) {
        return std::nullopt;
    }
    const auto day = readNumber(text, 1, 2);
    return day ? validDay(*year, *month, *day) : std::nullopt;
}

// "HH:MM" or "HH:MM:SS" as the second of the day, up to 86400 for 24:00:00; the whole text must be read.
std::optional<int64_t> readSecondOfDay(std::string_view text) {
    const auto hour = readNumber(text, 1, 2);
    if (!hour || !readSeparator(text, ":")) {
        return std::nullopt;
    }
    const auto minute = readNumber(text, 1, 2);
    if (!minute) {
        return std::nullopt;
    }
    // Seconds default to 0, so text may end after the minutes. Anything further must be a colon,
    // one or two digits and then the end; the assignment inside the condition runs only once the
    // colon is taken.
    std::optional<int> second = 0;
    if (!text.empty() && (!readSeparator(text, ":") || !(second = readNumber(text, 1, 2)) || !text.empty())) {
        return std::nullopt;
    }
    // Hour 24 passes only as 24:00:00, which gives 24 * 3600 = 86400; 24:00:01 is refused.
    const bool endOfDay = *hour == 24 && *minute == 0 && *second == 0;
    if ((*hour > 23 && !endOfDay) || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    return *hour * kSecondsPerHour + *minute * kSecondsPerMinute + *second;
}

} // namespace

// Built-in division drops the fraction towards zero, so one is taken off when a remainder is left
// and the signs differ: -1 / 86400 is 0 with remainder -1 and becomes -1, the day before
// 1970-01-01. The divisor must not be 0.
int64_t floorDivide(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

sys_days localDay(int64_t unixSeconds, int utcOffsetMinutes) {
    return sys_days{
        std::chrono::days{floorDivide(localSeconds(unixSeconds, utcOffsetMinutes), kSecondsPerDay)}};
}

int64_t localSecondOfDay(int64_t unixSeconds, int utcOffsetMinutes) {
    const int64_t local = localSeconds(unixSeconds, utcOffsetMinutes);
    // Subtracting the floored days keeps the result from going negative: local second -1 gives -1
    // + 86400 = 86399, where a plain remainder would give -1.
    return local - floorDivide(local, kSecondsPerDay) * kSecondsPerDay;
}

// Inverse of localDay with localSecondOfDay. For 1970-01-02, second 0 and offset 480 the result is
// 86400 - 28800 = 57600. The second is not range-checked, which lets 86400 mean the next midnight.
int64_t unixOfLocal(sys_days day, int64_t secondOfDay, int utcOffsetMinutes) {
    return int64_t{day.time_since_epoch().count()} * kSecondsPerDay + secondOfDay -
           int64_t{utcOffsetMinutes} * kSecondsPerMinute;
}

std::string localTimeText(int64_t unixSeconds, int utcOffsetMinutes) {
    const std::chrono::year_month_day date{localDay(unixSeconds, utcOffsetMinutes)};
    const int64_t second = localSecondOfDay(unixSeconds, utcOffsetMinutes);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(second / kSecondsPerHour),
                  int(second / kSecondsPerMinute % 60), int(second % kSecondsPerMinute));
    return buffer;
}

std::optional<int64_t> lotteryTimeToUnix(std::string_view text, int utcOffsetMinutes) {
    const auto day = readDay(text, "-/");
    if (!day || !readSeparator(text, " T")) {
        return std::nullopt;
    }
    const auto second = readSecondOfDay(text);
    if (!second) {
        return std::nullopt;
    }
    return unixOfLocal(*day, *second, utcOffsetMinutes);
}

std::string compactDateText(sys_days day) {
    const std::chrono::year_month_day date{day};
    const int year = int(date.year());
    constexpr int kLastFourDigitYear = 9999;
    // The digit arithmetic holds only for years 0 to 9999. Other years take the snprintf path,
    // whose text parseCompactDate does not read back.
    if (year >= 0 &&
        year <= kLastFourDigitYear) { // every lottery day: written by hand, as files of years need it
        const unsigned month = unsigned(date.month());
        const unsigned dayOfMonth = unsigned(date.day());
        return {char('0' + year / 1000),     char('0' + year / 100 % 10), char('0' + year / 10 % 10),
                char('0' + year % 10),       char('0' + month / 10),      char('0' + month % 10),
                char('0' + dayOfMonth / 10), char('0' + dayOfMonth % 10)};
    }
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%04d%02u%02u", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()));
    return buffer;
}

std::optional<sys_days> parseCompactDate(std::string_view text) {
    if (text.size() != 8) {
        return std::nullopt;
    }
    // Without separators the fixed widths alone divide the text. Eight characters and three
    // successful reads leave nothing over, so no check for trailing text is needed.
    const auto year = readNumber(text, 4, 4);
    const auto month = readNumber(text, 2, 2);
    const auto day = readNumber(text, 2, 2);
    if (!year || !month || !day) {
        return std::nullopt;
    }
    return validDay(*year, *month, *day);
}

std::optional<sys_days> parseDashedDate(std::string_view text) {
    const auto day = readDay(text, "-");
    // readDay stops after the day, so the view must be empty here to refuse text such as
    // "2017-2-4x".
    return day && text.empty() ? day : std::nullopt;
}

} // namespace draws
