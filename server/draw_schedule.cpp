/*
 * Converts between issues and the moments they are due, in two modes chosen by intervalSeconds_.
 * Above 0, times are counted from an anchor issue in equal steps, and moveOn shifts that anchor;
 * at 0, they come from a fixed table of three bands in local time and the anchor is not used.
 * dueUnix and latestDueAt must stay inverse to each other in both modes.
 */
#include "server/draw_schedule.h"

#include "server/lottery_time.h"

namespace server {
namespace {

// The three bands of the daily schedule.
constexpr int kLastNightSequence = 23;        // 00:05 .. 01:55, every 5 minutes
constexpr int kLastDaySequence = 96;          // 10:00 .. 22:00, every 10 minutes
constexpr int64_t kDayBandStart = 36'000;     // 10:00
constexpr int64_t kEveningBandStart = 79'200; // 22:00; its first draw is at 22:05
constexpr int64_t kShortStepSeconds = 300;
constexpr int64_t kLongStepSeconds = 600;

int64_t floorDiv(int64_t value, int64_t divisor) {
    // Plain division rounds towards zero, which would be one issue too late before the anchor: 10
    // seconds before it at a 30-second interval must give -1, not 0.
    const int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

} // namespace

DrawSchedule::DrawSchedule(int intervalSeconds, Issue anchor, int64_t anchorUnix, int utcOffsetMinutes)
    : intervalSeconds_(intervalSeconds), anchor_(anchor), anchorUnix_(anchorUnix),
      utcOffsetMinutes_(utcOffsetMinutes) {}

DrawSchedule DrawSchedule::daily(int utcOffsetMinutes) {
    return DrawSchedule(0, Issue{}, 0, utcOffsetMinutes);
}

DrawSchedule DrawSchedule::paced(int intervalSeconds, Issue anchor, int64_t anchorUnix,
                                 int utcOffsetMinutes) {
    return DrawSchedule(intervalSeconds, anchor, anchorUnix, utcOffsetMinutes);
}

int64_t DrawSchedule::dailySecondOfDay(int sequence) {
    if (sequence <= kLastNightSequence) {
        return kShortStepSeconds * sequence;
    }
    if (sequence <= kLastDaySequence) {
        // Sequence 24 gives 36000 (10:00) and 96 gives 36000 + 600 * 72 = 79200 (22:00). The
        // evening band counts on from there, so 97 gives 79500 (22:05).
        return kDayBandStart + kLongStepSeconds * (sequence - kLastNightSequence - 1);
    }
    return kEveningBandStart + kShortStepSeconds * (sequence - kLastDaySequence);
}

int64_t DrawSchedule::dueUnix(const Issue& issue) const {
    if (isPaced()) {
        return anchorUnix_ + anchor_.issuesUntil(issue) * intervalSeconds_;
    }
    return unixOfLocal(issue.date, dailySecondOfDay(issue.sequence), utcOffsetMinutes_);
}

Issue DrawSchedule::latestDueAt(int64_t unixSeconds) const {
    if (isPaced()) {
        return anchor_.advancedBy(floorDiv(unixSeconds - anchorUnix_, intervalSeconds_));
    }
    const auto day = localDay(unixSeconds, utcOffsetMinutes_);
    const int64_t second = localSecondOfDay(unixSeconds, utcOffsetMinutes_);
    // Searches from the latest sequence down, so the first one not after the moment is the answer:
    // at 02:30 (9000) sequence 24 is still ahead and 23 (6900) is returned. The day's last
    // sequence is left out because it falls on second 86400, which belongs to the next day.
    for (int sequence = kDrawsPerDay - 1; sequence >= 1; --sequence) {
        if (dailySecondOfDay(sequence) <= second) {
            return Issue{day, sequence};
        }
    }
    // Before 00:05: the last issue of the previous day, drawn at midnight.
    return Issue{day - std::chrono::days{1}, kDrawsPerDay};
}

void DrawSchedule::moveOn(const Issue& drawnIssue, int64_t drawnUnix) {
    if (isPaced()) {
        // Both values move together, as every due time is counted from the pair. At a 30-second
        // interval, an issue due at 1030 but drawn at 1010 puts the next one at 1040 instead of
        // 1060.
        anchor_ = drawnIssue;
        anchorUnix_ = drawnUnix;
    }
}

} // namespace server
