#pragma once
// The constants this build of the client is made with, in one place.

#include <cstdint>
#include <string>

namespace app {

struct BuildConstants {
    std::string appName = "Tessary平刷个位大小"; // caption, title, settings section, update prompt
    std::string exeBaseName = appName;           // the executable's file name
    int32_t appId = 1011;                        // sent with every server call
    std::string planNames = "后一大小";          // which plans exist and which one is shown
    std::string appVersion = "1.15";             // compared with the version the server announces
};

// Name of the settings file in the working directory, and its two keys.
inline constexpr const char* kSettingsFileName = "配置.ini";
inline constexpr const char* kPeriodKey = "公式期数";
inline constexpr const char* kBetCountKey = "选择注数";

} // namespace app
