/*
 * Loads the settings, then parses the timetable from them; ok is set last, so an early return
 * leaves it false, with error filled and the standard timetable still in place.
 */
#include "draws/deployment.h"

namespace draws {

DeploymentLoad loadDeployment(const std::string& path) {
    DeploymentLoad load;
    net::DeployLoad settings = net::loadDeploySettings(path);
    load.settings = std::move(settings.settings);
    if (!settings.ok) {
        load.error = std::move(settings.error);
        return load;
    }
    TimetableParse timetable = parseTimetable(load.settings.lotteryTimetable);
    if (!timetable.timetable) {
        load.error = net::deploySettingError(path, "lotteryTimetable", " 有误：" + timetable.problem);
        return load;
    }
    load.timetable = std::move(*timetable.timetable);
    load.ok = true;
    return load;
}

} // namespace draws
