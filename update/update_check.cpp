#include "update/update_check.h"

#include "update/updater_image.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace update {
namespace {

const std::string kStartFailed = "启动更新器失败！请稍后重试：";

// The refusal before the prompt: the notice goes first, so that the message is not hidden behind it.
bool refuse(const std::string& reason, const ClientFiles& client, UpdateHost& host, ui::Dialogs& dialogs) {
    host.closeConnectingNotice();
    host.processPendingEvents();
    dialogs.showMessage(refusedUpdateText(reason, client.appVersion));
    return true;
}

// The path exists and this user may not write it (mode: access(2)'s bits).
bool deniesWriting(const std::filesystem::path& path, int mode) {
    std::error_code error;
    return std::filesystem::exists(path, error) && ::access(path.c_str(), mode) != 0;
}

} // namespace

std::string updatePromptText(const std::string& appName, const std::string& newestVersion) {
    return appName + "已经更新至" + newestVersion + "\r\n点击确定立即更新";
}

std::string refusedUpdateText(const std::string& reason, const std::string& ownVersion) {
    return "更新已拒绝：" + reason + "。\r\n将继续使用当前版本 " + ownVersion + "。";
}

std::string packageManagerUpdateText(const std::string& appName, const std::string& newestVersion,
                                     const std::string& ownVersion) {
    const std::string notice = "本程序不能在此位置自行更新，新版本请通过系统的软件包管理器安装。";
    return appName + "已经更新至" + newestVersion + "\r\n" + notice + "\r\n点击确定继续使用当前版本 " +
           ownVersion + "，点击取消退出";
}

bool canReplaceItself(const ClientFiles& client) {
    const std::filesystem::path directory = std::filesystem::path(client.updaterPath).parent_path();
    return !deniesWriting(directory, W_OK | X_OK) && !deniesWriting(directory / client.exeFileName, W_OK);
}

bool checkForUpdate(const ClientFiles& client, const Announcement& release, UpdateHost& host,
                    ui::Dialogs& dialogs) {
    if (release.version.empty()) {
        return true; // nothing announced
    }
    // Only a version that reads as newer goes on to the release check, whose first test is the
    // version's form: an announcement of any other form that would not be newer stays silent.
    if (!isNewerVersion(release.version, client.appVersion)) {
        return true;
    }
    const signing::ReleaseCheck check =
        signing::checkRelease(client.publicKeyPem, {client.appName, release.version, release.url,
                                                    release.sha256, release.signature});
    if (!check.accepted()) {
        return refuse(signing::refusalReason(check.refusal), client, host, dialogs);
    }
    host.closeConnectingNotice();
    host.processPendingEvents();
    if (client.installedByPackage || !canReplaceItself(client)) {
        return dialogs.askOkCancel(
            packageManagerUpdateText(client.appName, release.version, client.appVersion));
    }
    if (!dialogs.askOkCancel(updatePromptText(client.appName, release.version))) {
        return false;
    }
    handOver(client, release, host, dialogs);
    return false;
}

std::vector<std::string> updaterArguments(const ClientFiles& client, const Announcement& release) {
    return {client.appName,     client.appVersion, release.version,  release.url,
            client.exeFileName, release.sha256,    release.signature};
}

void handOver(const ClientFiles& client, const Announcement& release, UpdateHost& host,
              ui::Dialogs& dialogs) {
    // Whatever is there (a leftover, or a link planted while the user was asked) goes; the updater is
    // then created afresh, exclusively, so only the image this client carries is ever started.
    std::error_code error;
    std::filesystem::remove(client.updaterPath, error);
    const bool written = !error && writeUpdaterImage(client.updaterPath);
    const bool started = written && host.startDetached(client.updaterPath, updaterArguments(client, release));
    if (!started) {
        dialogs.showMessage(kStartFailed + client.updaterPath);
    }
    host.endProcess(0);
}

} // namespace update
