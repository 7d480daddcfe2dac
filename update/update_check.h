#pragma once
// The start-up update check: when the server announces a newer version, the user is asked; on OK the
// client writes the updater it carries, starts it and ends, and the updater replaces the client.
//
// Wiring, in the start-up step right after the init record is stored:
//     update::UpdateShell shell = update::qtUpdateShell();
//     shell.appName = appName; shell.appVersion = appVersion; shell.exeFileName = exeBaseName;
//     shell.updaterPath = updaterPath; shell.closeConnectingNotice = [&] { connecting.close(); };
//     if (!update::checkForUpdate(shell, init.version, init.proupurl, init.prosha256)) { /* end start-up */ }

#include "update/update_shell.h"

#include <string>
#include <vector>

namespace update {

// The versions compared as numbers in single precision: 1.2 is newer than 1.15, 1.150 is 1.15, and a
// text without a leading number is 0.
bool isNewerVersion(const std::string& newestVersion, const std::string& ownVersion);

// appName + "已经更新至" + newest + "\r\n点击确定立即更新".
std::string updatePromptText(const std::string& appName, const std::string& newestVersion);

// True: no newer version, start-up goes on. False: the user declined, start-up must end. On OK the
// process ends inside handOver (so false is seen only where endProcess returns, as in tests).
bool checkForUpdate(const UpdateShell& shell, const std::string& newestVersion, const std::string& updateUrl,
                    const std::string& sha256);

// The updater's arguments, in order: application name, own version, newest version, update address,
// executable file name, SHA-256 of the new executable.
std::vector<std::string> updaterArguments(const UpdateShell& shell, const std::string& newestVersion,
                                          const std::string& updateUrl, const std::string& sha256);

// Writes the updater when no file is at its path (an existing one is started unchanged), starts it and
// ends the process with exit code 0. When the write or the start fails, the user is told and the process
// still ends with exit code 0.
void handOver(const UpdateShell& shell, const std::string& newestVersion, const std::string& updateUrl,
              const std::string& sha256);

} // namespace update
