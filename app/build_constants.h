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

// Where start-up finds the app-init endpoint: the operator's host (deploy.ini initHost) on this port and
// path, and failing that the reference server on the local machine.
inline constexpr int kPrimaryInitPort = 19300;
inline constexpr const char* kPrimaryInitPath = "/appinit.php";
inline constexpr const char* kFallbackInitUrl = "http://127.0.0.1:19200/";

// The primary endpoint for a host, or an empty text when no host is configured.
inline std::string primaryInitUrl(const std::string& initHost) {
    if (initHost.empty()) {
        return {};
    }
    return "http://" + initHost + ":" + std::to_string(kPrimaryInitPort) + kPrimaryInitPath;
}

// Name of the settings file in the working directory, and its two keys.
inline constexpr const char* kSettingsFileName = "配置.ini";
inline constexpr const char* kPeriodKey = "公式期数";
inline constexpr const char* kBetCountKey = "选择注数";

// Name of the updater file written next to the executable at hand-over.
inline constexpr const char* kUpdaterFileName = "更新器";

} // namespace app
