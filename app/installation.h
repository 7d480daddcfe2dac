#pragma once
// Where this copy of the client lives. A portable folder (the build's bin/, or a copy of it) keeps
// deploy.ini beside the executable and updates itself. A copy installed by a package has installed.ini
// beside the executable, written at install time: it names the system's folder of deploy.ini, and new
// versions come through the system's package manager, never through the updater.
//
//     ; installed.ini
//     [installed]
//     deployDirectory=/etc/tessary-ssc

#include <string>

namespace app {

inline constexpr const char* kInstalledMarkFileName = "installed.ini";

struct Installation {
    bool byPackage = false;      // installed.ini was found
    std::string deployDirectory; // where deploy.ini is looked for when $SSC_DEPLOY is not set
};

// The run directory's installed.ini, if any. Without one (or without its key) deploy.ini stays beside
// the executable.
Installation readInstallation(const std::string& runDirectory);

} // namespace app
