#include "update/update_check.h"

#include "text/number.h"
#include "update/updater_image.h"

#include <filesystem>
#include <system_error>

namespace update {
namespace {
const std::string kStartFailed = "启动更新器失败！请稍后重试：";
} // namespace

bool isNewerVersion(const std::string& newestVersion, const std::string& ownVersion) {
    return static_cast<float>(text::textToNumber(newestVersion)) >
           static_cast<float>(text::textToNumber(ownVersion));
}

std::string updatePromptText(const std::string& appName, const std::string& newestVersion) {
    return appName + "已经更新至" + newestVersion + "\r\n点击确定立即更新";
}

bool checkForUpdate(const ClientFiles& client, const Announcement& release, UpdateHost& host,
                    ui::Dialogs& dialogs) {
    if (!isNewerVersion(release.version, client.appVersion)) {
        return true;
    }
    host.closeConnectingNotice();
    host.processPendingEvents();
    if (!dialogs.askOkCancel(updatePromptText(client.appName, release.version))) {
        return false;
    }
    handOver(client, release, host, dialogs);
    return false;
}

std::vector<std::string> updaterArguments(const ClientFiles& client, const Announcement& release) {
    return {client.appName, client.appVersion,  release.version,
            release.url,    client.exeFileName, release.sha256};
}

void handOver(const ClientFiles& client, const Announcement& release, UpdateHost& host,
              ui::Dialogs& dialogs) {
    std::error_code error;
    const bool present = std::filesystem::symlink_status(client.updaterPath, error).type() !=
                         std::filesystem::file_type::not_found;
    // A write that failed (a full disk) leaves no updater to start.
    const bool written = present || writeUpdaterImage(client.updaterPath);
    const bool started = written && host.startDetached(client.updaterPath, updaterArguments(client, release));
    if (!started) {
        dialogs.showMessage(kStartFailed + client.updaterPath);
    }
    host.endProcess(0);
}

} // namespace update
