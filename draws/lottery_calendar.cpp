/*
 * Turns issues into consecutive whole numbers, so that stepping and measuring gaps across midnight
 * is plain integer arithmetic, and splits the numbers back into day and sequence. Texts become
 * issues only after their length, digits and range have been checked against the timetable. Due
 * times go through the timetable and the fixed UTC offset instead of these numbers.
 */
#include "draws/lottery_calendar.h"

#include <cstdio>
#include <utility>

namespace draws {
namespace {

constexpr size_t kDateDigits = 8;
constexpr size_t kSequenceDigits = 3;

} // namespace

std::string Issue::dateText() const {
    return compactDateText(date);
}

std::string Issue::sequenceText() const {
    constexpr int32_t kThreeDigits = 1000;
    if (sequence >= 0 && sequence < kThreeDigits) { // every issue: written by hand, as files of years need it
        return {char('0' + sequence / 100), char('0' + sequence / 10 % 10), char('0' + sequence % 10)};
    }
    // %03d is a minimum width, so 1000 comes out with four digits.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", sequence);
    return buffer;
}

std::string Issue::number() const {
    return dateText() + sequenceText();
}

LotteryCalendar::LotteryCalendar(Timetable timetable, int utcOffsetMinutes)
    : timetable_(std::move(timetable)), utcOffsetMinutes_(utcOffsetMinutes) {}

// Issues counted from the first of 1970-01-01.
int64_t LotteryCalendar::ordinal(const Issue& issue) const {
    // Counting the sequence from 0 leaves no gap between days: with 120 issues a day, the last of
    // day 0 is 119 and the first of day 1 is 120.
    return int64_t{issue.date.time_since_epoch().count()} * issuesPerDay() + (issue.sequence - 1);
}

Issue LotteryCalendar::advancedBy(const Issue& issue, int64_t count) const {
    const int64_t target = ordinal(issue) + count;
    // The division has to round down for days before 1970: target -1 with 120 issues gives day -1,
    // index 119, sequence 120.
    const int64_t day = floorDivide(target, issuesPerDay());
    const auto index = static_cast<int32_t>(target - day * issuesPerDay());
    return Issue{std::chrono::sys_days{std::chrono::days{day}}, index + 1};
}

int64_t LotteryCalendar::issuesUntil(const Issue& issue, const Issue& later) const {
    return ordinal(later) - ordinal(issue);
}

std::optional<Issue> LotteryCalendar::issueFromTexts(std::string_view dateText,
                                                     std::string_view sequenceText) const {
    const auto date = parseCompactDate(dateText);
    if (!date || sequenceText.size() != kSequenceDigits) {
        return std::nullopt;
    }
    int32_t sequence = 0;
    for (const char c : sequenceText) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        sequence = sequence * 10 + (c - '0');
    }
    // Three digits can still name no issue: 000, or 121 when the day has 120.
    if (sequence < 1 || sequence > issuesPerDay()) {
        return std::nullopt;
    }
    return Issue{*date, sequence};
}

std::optional<Issue> LotteryCalendar::issueFromNumber(std::string_view number) const {
    // The exact length is settled first, so both substr calls stay within the text.
    if (number.size() != kDateDigits + kSequenceDigits) {
        return std::nullopt;
    }
    return issueFromTexts(number.substr(0, kDateDigits), number.substr(kDateDigits));
}

// Expects a sequence of 1 to the day's issue count, as issueFromTexts gives.
int64_t LotteryCalendar::dueUnix(const Issue& issue) const {
    return unixOfLocal(issue.date, timetable_.secondOfDay(issue.sequence), utcOffsetMinutes_);
}

Issue LotteryCalendar::latestDueAt(int64_t unixSeconds) const {
    // Day and second of day are taken with the same offset, so both describe one local moment.
    const auto day = localDay(unixSeconds, utcOffsetMinutes_);
    const int32_t sequence = timetable_.latestSequenceAt(localSecondOfDay(unixSeconds, utcOffsetMinutes_));
    if (sequence == 0) {
        // Before the day's first draw: the last issue of the day before.
        return Issue{day - std::chrono::days{1}, issuesPerDay()};
    }
    return Issue{day, sequence};
}

} // namespace draws
