#pragma once
// The updater's command line and the paths derived from it.

#include <optional>
#include <string>
#include <vector>

namespace updater {

// What the client hands over, in this order; arguments after the seventh are ignored. The texts are only
// split here: the job checks them (update_job.h) before any of them is used.
struct UpdaterArguments {
    std::string appName;        // shown in the caption and the status line
    std::string currentVersion; // version of the client being replaced
    std::string newVersion;     // version being installed
    std::string downloadUrl;    // address of the new executable
    std::string exeFileName;    // file name (no directory) of the client's executable
    // SHA-256 of the new executable as hex; empty when not handed over, and then nothing is downloaded.
    std::string expectedSha256;
    // The operator's signature text of the release; empty when not handed over, and then nothing is
    // downloaded.
    std::string signature;
};

// Null with fewer than five arguments, or when the executable file name is not a plain file name in the
// updater's directory (it must not name a directory or climb out of it).
std::optional<UpdaterArguments> parseArguments(const std::vector<std::string>& arguments);

struct UpdaterPaths {
    std::string runDir;     // the updater's own directory, which is also the client's
    std::string targetPath; // the client's executable: replaced and started at the end
    std::string tempPath;   // the download: MD5 of the GBK bytes of the file name, no extension
};

UpdaterPaths updaterPaths(const std::string& runDir, const std::string& exeFileName);

// The directory of the running executable.
std::string ownDirectory();

} // namespace updater
