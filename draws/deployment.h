#pragma once
// deploy.ini as the programs load it: the operator's settings (net/deploy.h) together with the
// lottery's timetable read from them. The client, the server and draw-query load it here, so that a
// bad lotteryTimetable stops each of them, with a message naming the file and the setting, before it
// does anything else.

#include "draws/lottery_calendar.h"
#include "draws/timetable.h"
#include "net/deploy.h"

#include <string>

namespace draws {

struct DeploymentLoad {
    bool ok = false;
    net::DeploySettings settings;
    Timetable timetable = Timetable::standard(); // from settings.lotteryTimetable
    std::string error;                           // names the file and the key when ok is false

    // The lottery's calendar: the timetable in the lottery's UTC offset.
    LotteryCalendar calendar() const { return LotteryCalendar(timetable, settings.lotteryUtcOffsetMinutes); }
};

// net::loadDeploySettings, then lotteryTimetable read with parseTimetable.
DeploymentLoad loadDeployment(const std::string& path);

} // namespace draws
