#pragma once
// The process-wide values of the client: the build constants, what start-up derives from them, and the
// values that change while it runs.

#include "app/bet_range.h"
#include "app/build_constants.h"
#include "plans/plan_view.h"

#include <cstdint>
#include <string>

namespace app {

struct AppState {
    BuildConstants constants;
    BetRange betRange; // from constants.planNames; empty unless the names carry a range
    // What the plan view reads: betBaseName (the range's base name) and formulaPeriods, the applied
    // period choice (0 until it is first applied).
    plans::PlanViewSettings planSettings;
    std::string settingsPath;        // 配置.ini in the working directory
    std::string updaterPath;         // the updater file next to the executable
    bool installedByPackage = false; // app/installation.h: updates come through the package manager

    int32_t formulaPeriods() const { return planSettings.formulaPeriods; }
};

} // namespace app
