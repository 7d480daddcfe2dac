#include "draws/lottery_time.h"

#include <chrono>

namespace draws {
namespace {

// Reads minDigits to maxDigits decimal digits from the front of the text.
std::optional<int> readNumber(std::string_view& text, size_t minDigits, size_t maxDigits) {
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

} // namespace

std::optional<int64_t> lotteryTimeToUnix(std::string_view text, int utcOffsetMinutes) {
    using namespace std::chrono;
    const auto year = readNumber(text, 4, 4);
    if (!year || !readSeparator(text, "-/")) {
        return std::nullopt;
    }
    const auto month = readNumber(text, 1, 2);
    if (!month || !readSeparator(text, "-/")) {
        return std::nullopt;
    }
    const auto day = readNumber(text, 1, 2);
    if (!day || !readSeparator(text, " T")) {
        return std::nullopt;
    }
    const auto hour = readNumber(text, 1, 2);
    if (!hour || !readSeparator(text, ":")) {
        return std::nullopt;
    }
    const auto minute = readNumber(text, 1, 2);
    if (!minute) {
        return std::nullopt;
    }
    std::optional<int> second = 0;
    if (!text.empty()) {
        if (!readSeparator(text, ":") || !(second = readNumber(text, 1, 2)) || !text.empty()) {
            return std::nullopt;
        }
    }
    const year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                              std::chrono::day(static_cast<unsigned>(*day))};
    const bool endOfDay = *hour == 24 && *minute == 0 && *second == 0;
    if (!date.ok() || (*hour > 23 && !endOfDay) || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    const auto local = sys_days(date) + hours(*hour) + minutes(*minute) + seconds(*second);
    return duration_cast<seconds>(local.time_since_epoch()).count() - int64_t{utcOffsetMinutes} * 60;
}

int64_t unixSecondsNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace draws
