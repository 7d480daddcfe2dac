/*
 * Answers when an issue is due and which issue was last due, either from the calendar's own times
 * or, when paced, by counting issues from one anchor at a fixed interval. Moving the anchor shifts
 * what a paced schedule answers from then on.
 */
#include "server/lottery/draw_schedule.h"

#include <utility>

namespace server {

DrawSchedule::DrawSchedule(int intervalSeconds, draws::Issue anchor, int64_t anchorUnix,
                           draws::LotteryCalendar calendar)
    : intervalSeconds_(intervalSeconds), anchor_(anchor), anchorUnix_(anchorUnix),
      calendar_(std::move(calendar)) {}

DrawSchedule DrawSchedule::daily(draws::LotteryCalendar calendar) {
    // The interval of 0 makes isPaced() false, so the empty anchor is never used for a due time.
    return DrawSchedule(0, draws::Issue{}, 0, std::move(calendar));
}

DrawSchedule DrawSchedule::paced(int intervalSeconds, draws::Issue anchor, int64_t anchorUnix,
                                 draws::LotteryCalendar calendar) {
    return DrawSchedule(intervalSeconds, anchor, anchorUnix, std::move(calendar));
}

int64_t DrawSchedule::dueUnix(const draws::Issue& issue) const {
    if (isPaced()) {
        return anchorUnix_ + calendar_.issuesUntil(anchor_, issue) * intervalSeconds_;
    }
    return calendar_.dueUnix(issue);
}

draws::Issue DrawSchedule::latestDueAt(int64_t unixSeconds) const {
    if (isPaced()) {
        // With an interval of 10, 25 seconds after the anchor gives 2 issues on; one second before
        // it must round down to -1, as the anchor is not due yet.
        return calendar_.advancedBy(anchor_, draws::floorDivide(unixSeconds - anchorUnix_, intervalSeconds_));
    }
    return calendar_.latestDueAt(unixSeconds);
}

void DrawSchedule::moveOn(const draws::Issue& drawnIssue, int64_t drawnUnix) {
    if (isPaced()) {
        anchor_ = drawnIssue;
        anchorUnix_ = drawnUnix;
    }
}

} // namespace server
