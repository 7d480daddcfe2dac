/*
 * Finds the folder for deploy.ini: the run directory, unless an installed.ini there names another.
 */
#include "app/installation.h"

#include "text/files.h"
#include "text/ini.h"

namespace app {

Installation readInstallation(const std::string& runDirectory) {
    Installation installation;
    installation.deployDirectory = runDirectory;
    const std::optional<std::string> mark = text::readWholeFile(runDirectory + "/" + kInstalledMarkFileName);
    if (!mark) {
        return installation;
    }
    // Set before the key is looked up, so a mark file without deployDirectory still counts as a
    // package.
    installation.byPackage = true;
    if (const auto directory = text::iniLookup(*mark, "installed", "deployDirectory");
        directory && !directory->empty()) {
        installation.deployDirectory = *directory;
    }
    return installation;
}

} // namespace app
