/*
 * Issue arithmetic goes through one running count of draws since the epoch day, so stepping and
 * measuring distance need no special case at a day's end. The text functions write and read the
 * fixed-width form.
 */
#include "server/issue.h"

#include "server/lottery_time.h"

#include <cstdio>

namespace server {
namespace {

// Sequence 1 of the epoch day is 0, and sequence 1 of the day after is 120.
int64_t ordinal(const Issue& issue) {
    return int64_t{issue.date.time_since_epoch().count()} * kDrawsPerDay + (issue.sequence - 1);
}

Issue fromOrdinal(int64_t value) {
    int64_t day = value / kDrawsPerDay;
    int64_t index = value % kDrawsPerDay;
    // Division rounds toward zero, so days before the epoch need this: -1 gives day 0, index -1,
    // corrected to day -1, sequence 120.
    if (index < 0) {
        index += kDrawsPerDay;
        day -= 1;
    }
    return Issue{std::chrono::sys_days{std::chrono::days{day}}, int(index) + 1};
}

} // namespace

Issue Issue::advancedBy(int64_t count) const {
    return fromOrdinal(ordinal(*this) + count);
}

int64_t Issue::issuesUntil(const Issue& later) const {
    return ordinal(later) - ordinal(*this);
}

std::string Issue::dateText() const {
    return compactDateText(date);
}

std::string Issue::sequenceText() const {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", sequence);
    return buffer;
}

std::string Issue::number() const {
    return dateText() + sequenceText();
}

std::optional<Issue> issueFromTexts(std::string_view dateText, std::string_view sequenceText) {
    const auto date = parseCompactDate(dateText);
    if (!date || sequenceText.size() != 3) {
        return std::nullopt;
    }
    int sequence = 0;
    for (char c : sequenceText) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        sequence = sequence * 10 + (c - '0');
    }
    // Three digits can still spell 000 or 121 to 999.
    if (sequence < 1 || sequence > kDrawsPerDay) {
        return std::nullopt;
    }
    return Issue{*date, sequence};
}

} // namespace server
