#include "update/update_check.h"

#include "text/number.h"
#include "update/updater_image.h"

#include <filesystem>
#include <system_error>

namespace update {
namespace {
const std::string kCaption = "信息：";
const std::string kStartFailed = "启动更新器失败！请稍后重试：";
} // namespace

bool isNewerVersion(const std::string& newestVersion, const std::string& ownVersion) {
    return static_cast<float>(text::textToNumber(newestVersion)) >
           static_cast<float>(text::textToNumber(ownVersion));
}

std::string updatePromptText(const std::string& appName, const std::string& newestVersion) {
    return appName + "已经更新至" + newestVersion + "\r\n点击确定立即更新";
}

bool checkForUpdate(const UpdateShell& shell, const std::string& newestVersion, const std::string& updateUrl,
                    const std::string& sha256) {
    if (!isNewerVersion(newestVersion, shell.appVersion)) {
        return true;
    }
    if (shell.closeConnectingNotice) {
        shell.closeConnectingNotice();
    }
    if (shell.processPendingEvents) {
        shell.processPendingEvents();
    }
    if (!shell.askOkCancel(kCaption, updatePromptText(shell.appName, newestVersion))) {
        return false;
    }
    handOver(shell, newestVersion, updateUrl, sha256);
    return false;
}

std::vector<std::string> updaterArguments(const UpdateShell& shell, const std::string& newestVersion,
                                          const std::string& updateUrl, const std::string& sha256) {
    return {shell.appName, shell.appVersion, newestVersion, updateUrl, shell.exeFileName, sha256};
}

void handOver(const UpdateShell& shell, const std::string& newestVersion, const std::string& updateUrl,
              const std::string& sha256) {
    std::error_code error;
    const bool present = std::filesystem::symlink_status(shell.updaterPath, error).type() !=
                         std::filesystem::file_type::not_found;
    // A write that failed (a full disk) leaves no updater to start.
    const bool written = present || writeUpdaterImage(shell.updaterPath);
    const bool started =
        written &&
        shell.startDetached(shell.updaterPath, updaterArguments(shell, newestVersion, updateUrl, sha256));
    if (!started && shell.showMessage) {
        shell.showMessage(kStartFailed + shell.updaterPath);
    }
    shell.endProcess(0);
}

} // namespace update
