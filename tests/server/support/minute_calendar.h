#pragma once
// A timetable of one draw a minute around now, for tests of relays and lateness that wait seconds, not
// hours, and the issues about now in it.

#include "clock/clock.h"
#include "draws/lottery_calendar.h"
#include "tests/support/deploy_file.h"

#include <string>

namespace servertest {

// The calendar of the test's timetable, and the issues about now.
class MinuteCalendar {
public:
    MinuteCalendar()
        : timetable_(testsupport::oneDrawAMinuteAround(clocks::systemClock().unixSeconds())),
          calendar_(*draws::parseTimetable(timetable_).timetable, 480),
          latest_(calendar_.latestDueAt(clocks::systemClock().unixSeconds())) {}

    const std::string& timetable() const { return timetable_; }
    // The issue `back` issues before the latest due when the test began (0: that one).
    std::string due(int back) const { return issue(-back); }
    // The issue `offset` issues after that one.
    std::string issue(int offset) const { return calendar_.advancedBy(latest_, offset).number(); }
    // Issue `sequence` of tomorrow.
    std::string tomorrow(int sequence) const {
        return draws::Issue{latest_.date + std::chrono::days{1}, sequence}.number();
    }

private:
    std::string timetable_;
    draws::LotteryCalendar calendar_;
    draws::Issue latest_;
};

} // namespace servertest
