#pragma once
// The start-up update check: when the server announces a newer version that the operator has signed,
// the user is asked; on OK the client writes the updater it carries, starts it and ends, and the updater
// replaces the client. An announcement that fails the release check (signing/release_check.h) is
// refused before the user is asked, with a message that names the cause, and start-up goes on with the
// current version. No Qt here: the client's shell supplies the services (UpdateHost) and the message
// boxes (ui::Dialogs).
//
// Wiring, in the start-up step right after the init record is stored (app/update_hook.cpp):
//     const update::ClientFiles client{appName, appVersion, exeBaseName, updaterPath, publicKeyPem};
//     const update::Announcement release{init.version, init.proupurl, init.prosha256, init.prosignature};
//     if (!update::checkForUpdate(client, release, host, dialogs)) { /* end start-up */ }

#include "signing/release_check.h"
#include "ui/dialogs.h"

#include <string>
#include <vector>

namespace update {

// The running client as the check sees it.
struct ClientFiles {
    std::string appName;      // shown in the prompt, handed to the updater
    std::string appVersion;   // own version, "1.15"
    std::string exeFileName;  // the client's executable file name (exeBaseName; no suffix here)
    std::string updaterPath;  // where the updater goes: updaterPathIn(run directory)
    std::string publicKeyPem; // the release-signing key the client carries; empty: no update is accepted
    // Installed by the system's package manager (app/installation.h): new versions come through it,
    // and the updater, which would replace a file the package manager owns, is never started.
    bool installedByPackage = false;
};

// What the init record announces.
struct Announcement {
    std::string version;   // the newest version
    std::string url;       // where the new executable is
    std::string sha256;    // its SHA-256 as hex, handed to the updater
    std::string signature; // the operator's signature text, handed to the updater
};

// The services of the client's shell the check calls.
class UpdateHost {
public:
    virtual ~UpdateHost() = default;
    virtual void closeConnectingNotice() = 0;
    // Lets the screen catch up (the notice goes) before the question.
    virtual void processPendingEvents() = 0;
    // Starts a program with an argument list, never through a shell; false when it could not start.
    virtual bool startDetached(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // Ends the process at once; returns only in tests.
    virtual void endProcess(int exitCode) = 0;
};

// 1.2 is newer than 1.15 (the versions compare as numbers in single precision).
using signing::isNewerVersion;

// appName + "已经更新至" + newest + "\r\n点击确定立即更新".
std::string updatePromptText(const std::string& appName, const std::string& newestVersion);

// "更新已拒绝：" + the cause + "。" + CR LF + "将继续使用当前版本 " + own version + "。"
std::string refusedUpdateText(const std::string& reason, const std::string& ownVersion);

// appName + "已经更新至" + newest + CR LF +
// "本程序不能在此位置自行更新，新版本请通过系统的软件包管理器安装。"
// + CR LF + "点击确定继续使用当前版本 " + own version + "，点击取消退出": OK goes on, Cancel ends.
std::string packageManagerUpdateText(const std::string& appName, const std::string& newestVersion,
                                     const std::string& ownVersion);

// The updater can put a new version in the client's place: nothing there denies this user writing, neither
// the client's directory (the updater and its download go there) nor the executable file named
// exeFileName. What does not exist denies nothing: the hand-over then reports what fails.
bool canReplaceItself(const ClientFiles& client);

// True: start-up goes on, because no version is announced, it is not newer, or the release was refused
// (after its message). False: the user declined, start-up must end. The version is compared first: one
// that does not read as newer is silent whatever its form, one that does but is not digits and dots is
// refused. On OK the process ends inside handOver (so false is seen only where
// endProcess returns, as in tests). A signed newer release that the client cannot install itself
// (installed by a package, or !canReplaceItself) is named in packageManagerUpdateText instead of the
// prompt: OK goes on with the current version, Cancel ends start-up as the prompt's Cancel does.
bool checkForUpdate(const ClientFiles& client, const Announcement& release, UpdateHost& host,
                    ui::Dialogs& dialogs);

// The updater's arguments, in order: application name, own version, newest version, update address,
// executable file name, SHA-256 of the new executable, the release's signature text.
std::vector<std::string> updaterArguments(const ClientFiles& client, const Announcement& release);

// Removes whatever is at the updater's path (a link planted there included), creates the file afresh
// with the image it carries, starts it and ends the process with exit code 0. When the removal, the
// write or the start fails, the user is told and the process still ends with exit code 0.
void handOver(const ClientFiles& client, const Announcement& release, UpdateHost& host, ui::Dialogs& dialogs);

} // namespace update
