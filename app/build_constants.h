#pragma once
// The constants this build of the client is made with, in one place. Their values are the build's
// family settings (SSC_APP_NAME, SSC_APP_ID, SSC_PLAN_NAMES, SSC_VERSION in cmake/Family.cmake).

#include "app/family_settings.h"

#include <cstdint>
#include <string>

namespace app {

struct BuildConstants {
    std::string appName = family::kAppName;     // caption, title, settings section, update prompt
    std::string exeBaseName = appName;          // the executable's file name
    int32_t appId = family::kAppId;             // sent with every server call
    std::string planNames = family::kPlanNames; // which plans exist and which one is shown
    std::string appVersion = family::kVersion;  // compared with the version the server announces
};

// Name of the settings file in the working directory, and its two keys.
inline constexpr const char* kSettingsFileName = "配置.ini";
inline constexpr const char* kPeriodKey = "公式期数";
inline constexpr const char* kBetCountKey = "选择注数";

} // namespace app
