#include "updater/update_job.h"

#include "updater/client_replacement.h"
#include "updater/remote_length.h"

#include <filesystem>
#include <system_error>

namespace updater {
namespace {

const std::string kTempLocked = "创建临时文件失败！文件可能被占用！请手动删除文件：";
const std::string kTempUnwritable = "创建临时文件失败！无法写入文件：";
const std::string kLengthUnknown = "更新失败!无法获取文件长度！";
const std::string kDownloadFailed = "更新失败!文件下载中断，请稍后重试。";
const std::string kDownloadDamaged = "更新失败!下载的文件已损坏，请稍后重试。";
const std::string kReplaceFailed = "替换原文件失败!文件可能被占用!请尝试解除文件占用并重试";
const std::string kStartFailed = "更新完成，但无法启动新版本，请手动启动：";

void removeQuietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

UpdateJob::UpdateJob(UpdaterArguments arguments, const std::string& runDir, ui::Dialogs& dialogs,
                     ProgramStarter startProgram)
    : arguments_(std::move(arguments)), paths_(updaterPaths(runDir, arguments_.exeFileName)),
      dialogs_(dialogs), startProgram_(std::move(startProgram)) {
    downloadParams_.url = arguments_.downloadUrl;
    downloadParams_.destinationPath = paths_.tempPath;
}

bool UpdateJob::prepare() {
    if (phase_ != JobPhase::Created) {
        return false;
    }
    if (!removeOldDownload()) {
        fail(kTempLocked + paths_.tempPath);
        return false;
    }
    totalBytes_ = queryRemoteLength(arguments_.downloadUrl);
    if (totalBytes_ < 1) {
        fail(kLengthUnknown);
        return false;
    }
    // A server sending more than it announced cannot fill the disk: the transfer stops at the excess.
    downloadParams_.maxBytes = totalBytes_;
    phase_ = JobPhase::Ready;
    return true;
}

bool UpdateJob::removeOldDownload() {
    std::error_code error;
    if (std::filesystem::symlink_status(paths_.tempPath, error).type() ==
            std::filesystem::file_type::not_found ||
        error) {
        return true;
    }
    std::filesystem::remove(paths_.tempPath, error);
    return !error;
}

bool UpdateJob::begin() {
    if (phase_ != JobPhase::Ready) {
        return false;
    }
    if (!downloader_.start(downloadParams_)) {
        fail(kTempUnwritable + paths_.tempPath);
        return false;
    }
    phase_ = JobPhase::Downloading;
    return true;
}

void UpdateJob::pause() {
    if (phase_ == JobPhase::Downloading) {
        resumeState_ = downloader_.pause();
        phase_ = JobPhase::Paused;
    }
}

void UpdateJob::resume() {
    if (phase_ == JobPhase::Paused) {
        downloader_.resume(downloadParams_, resumeState_);
        phase_ = JobPhase::Downloading;
    }
}

void UpdateJob::setSpeedLimit(int64_t bytesPerSecond) {
    downloader_.setSpeedLimit(bytesPerSecond);
}

bool UpdateJob::transferOver() const {
    // The downloader tells a finished transfer from a failed one; collectDownload sorts them out.
    return phase_ == JobPhase::Downloading && downloader_.isOver();
}

std::optional<int64_t> UpdateJob::collectDownload() {
    if (!transferOver()) {
        return std::nullopt;
    }
    phase_ = JobPhase::Finishing;
    if (downloader_.state() == DownloadState::Failed) {
        // More bytes than announced: the file is not the one announced, whatever the rest would be.
        dialogs_.showMessage(downloader_.exceededMaxBytes() ? kDownloadDamaged : kDownloadFailed);
        removeQuietly(paths_.tempPath);
        phase_ = JobPhase::Ended;
        return std::nullopt;
    }
    std::error_code error;
    const auto downloadedBytes = std::filesystem::file_size(paths_.tempPath, error);
    return error ? 0 : static_cast<int64_t>(downloadedBytes);
}

void UpdateJob::install() {
    if (phase_ != JobPhase::Finishing) {
        return;
    }
    // Never put an incomplete or foreign file in place of the client.
    if (checkDownload(paths_.tempPath, totalBytes_, arguments_.expectedSha256) != DownloadCheck::Good) {
        dialogs_.showMessage(kDownloadDamaged);
        removeQuietly(paths_.tempPath);
    } else if (putInPlace() && !startProgram_(paths_.targetPath)) {
        dialogs_.showMessage(kStartFailed + paths_.targetPath);
    }
    phase_ = JobPhase::Ended;
}

bool UpdateJob::putInPlace() {
    while (!makeExecutable(paths_.tempPath) || !moveIntoPlace(paths_.tempPath, paths_.targetPath)) {
        if (!dialogs_.askRetryCancel(kReplaceFailed)) {
            return false;
        }
    }
    return true;
}

void UpdateJob::cancel() {
    downloader_.pause();
    downloader_.release();
    phase_ = JobPhase::Ended;
}

void UpdateJob::fail(const std::string& message) {
    dialogs_.showMessage(message);
    phase_ = JobPhase::Ended;
}

} // namespace updater
