#include "app/installation.h"

#include "text/ini.h"

#include <fstream>
#include <sstream>

namespace app {

Installation readInstallation(const std::string& runDirectory) {
    Installation installation;
    installation.deployDirectory = runDirectory;
    std::ifstream mark(runDirectory + "/" + kInstalledMarkFileName, std::ios::binary);
    if (!mark) {
        return installation;
    }
    std::ostringstream content;
    content << mark.rdbuf();
    installation.byPackage = true;
    if (const auto directory = text::iniLookup(content.str(), "installed", "deployDirectory");
        directory && !directory->empty()) {
        installation.deployDirectory = *directory;
    }
    return installation;
}

} // namespace app
