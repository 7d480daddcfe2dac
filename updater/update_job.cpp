#include "updater/update_job.h"

#include "signing/release_check.h"
#include "updater/client_replacement.h"
#include "updater/remote_length.h"

#include <filesystem>
#include <sys/statvfs.h>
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
const std::string kNotOurs = "更新失败!下载的文件在校验之后被换掉了，新版本没有启动。";
const std::string kRefusedPrefix = "更新失败!";

// Errors are dropped because the callers have already shown their message and have no other way to
// go on.
void removeQuietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// Bytes that may still be written in the directory; nothing when the system cannot tell.
std::optional<int64_t> freeBytesIn(const std::string& directory) {
    struct statvfs info {};
    if (::statvfs(directory.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // Both factors are widened before multiplying, so the product is formed in 64 bits: 1,000 free
    // blocks of 4,096 bytes give 4,096,000. f_bavail leaves out blocks reserved for privileged
    // users.
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

} // namespace

UpdateJob::UpdateJob(UpdaterArguments arguments, const std::string& runDir, ui::Dialogs& dialogs,
                     ProgramStarter startProgram, std::string publicKeyPem, JobOptions options)
    : arguments_(std::move(arguments)), paths_(updaterPaths(runDir, arguments_.exeFileName)),
      dialogs_(dialogs), startProgram_(std::move(startProgram)), publicKeyPem_(std::move(publicKeyPem)),
      downloader_(*options.clock) {
    downloadParams_.url = arguments_.downloadUrl;
    downloadParams_.destinationPath = paths_.tempPath;
    downloadParams_.retryDelayMs = options.retryDelayMs;
}

bool UpdateJob::prepare() {
    if (phase_ != JobPhase::Created) {
        return false;
    }
    // The arguments come first, so a refused release neither deletes a file nor reaches the
    // network.
    if (const std::string refusal = refusalOfArguments(); !refusal.empty()) {
        fail(kRefusedPrefix + refusal + "。");
        return false;
    }
    if (!removeOldDownload()) {
        fail(kTempLocked + paths_.tempPath);
        return false;
    }
    totalBytes_ = queryRemoteLength(arguments_.downloadUrl);
    // Covers both negative error codes and the 0 that a missing or unreadable Content-Length
    // gives.
    if (totalBytes_ < 1) {
        fail(kLengthUnknown);
        return false;
    }
    if (const std::string refusal = refusalOfLength(); !refusal.empty()) {
        fail(kRefusedPrefix + refusal + "。");
        return false;
    }
    // A server sending more than it announced cannot fill the disk: the transfer stops at the excess.
    downloadParams_.maxBytes = totalBytes_;
    phase_ = JobPhase::Ready;
    return true;
}

// Returns the reason for refusing, which prepare wraps into a message, or an empty text when the
// arguments are accepted.
std::string UpdateJob::refusalOfArguments() {
    // The current version is not among the values given to checkRelease, so its form is checked
    // here.
    if (!signing::isVersionText(arguments_.currentVersion)) {
        return "当前版本号无效（只能由数字和点组成）";
    }
    const signing::ReleaseCheck check = signing::checkRelease(
        publicKeyPem_, {arguments_.appName, arguments_.newVersion, arguments_.downloadUrl,
                        arguments_.expectedSha256, arguments_.signature});
    if (!check.accepted()) {
        return signing::refusalReason(check.refusal);
    }
    // An older release with a valid signature would pass the check above; comparing the versions
    // is what stops a step back.
    if (!signing::isNewerVersion(arguments_.newVersion, arguments_.currentVersion)) {
        return "新版本 " + arguments_.newVersion + " 不高于当前版本 " + arguments_.currentVersion +
               "，不允许回退";
    }
    // Kept for refusalOfLength, which compares it with the length the server reports.
    signedBytes_ = check.statement.lengthBytes;
    return {};
}

std::string UpdateJob::refusalOfLength() const {
    if (totalBytes_ > signing::kMaxReleaseBytes) {
        return "服务器报告的文件长度 " + std::to_string(totalBytes_) + " 字节超过 512 MiB 的上限";
    }
    if (totalBytes_ != signedBytes_) {
        return "服务器报告的文件长度 " + std::to_string(totalBytes_) + " 字节与签名的 " +
               std::to_string(signedBytes_) + " 字节不符";
    }
    const std::optional<int64_t> freeBytes = freeBytesIn(paths_.runDir);
    // Free space that cannot be determined is no reason to refuse; the transfer is then simply
    // tried.
    if (freeBytes && *freeBytes < totalBytes_) {
        return "磁盘空间不足：需要 " + std::to_string(totalBytes_) + " 字节，只有 " +
               std::to_string(*freeBytes) + " 字节可用";
    }
    return {};
}

bool UpdateJob::removeOldDownload() {
    // Nothing there is no error; a link is removed, never followed.
    std::error_code error;
    std::filesystem::remove(paths_.tempPath, error);
    return !error;
}

bool UpdateJob::begin() {
    if (phase_ != JobPhase::Ready) {
        return false;
    }
    // Returns once the transfer is launched; its end is noticed only by polling transferOver().
    if (!downloader_.start(downloadParams_)) {
        fail(kTempUnwritable + paths_.tempPath);
        return false;
    }
    phase_ = JobPhase::Downloading;
    return true;
}

void UpdateJob::pause() {
    if (phase_ != JobPhase::Downloading) {
        return;
    }
    // Waits for the transfer's thread, so isOver() below reads a settled state.
    resumeState_ = downloader_.pause();
    // A transfer that ended before the pause stays to be collected: resuming it would start a failed
    // one over and lose its failure.
    if (!downloader_.isOver()) {
        phase_ = JobPhase::Paused;
    }
}

void UpdateJob::resume() {
    if (phase_ == JobPhase::Paused) {
        // Paused is entered only in pause(), right after resumeState_ is stored, so the position
        // used here comes from the latest pause.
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

// Gives the file's size once, for a finished transfer. Leaving Downloading straight away makes a
// repeated call return nothing, as a transfer still running or a failed one does; a failure has by
// then been shown and its file removed.
std::optional<int64_t> UpdateJob::collectDownload() {
    if (!transferOver()) {
        return std::nullopt;
    }
    phase_ = JobPhase::Finishing;
    if (downloader_.state() == DownloadState::Failed) {
        // More bytes than announced: the file is not the one announced, whatever the rest would be.
        std::string message = downloader_.exceededMaxBytes() ? kDownloadDamaged : kDownloadFailed;
        if (downloader_.usedUpAttempts()) {
            message = "更新失败!连接反复中断，已尝试 " + std::to_string(downloadParams_.maxAttempts) +
                      " 次，请稍后重试。";
        }
        dialogs_.showMessage(message);
        removeQuietly(paths_.tempPath);
        phase_ = JobPhase::Ended;
        return std::nullopt;
    }
    std::error_code error;
    const auto downloadedBytes = std::filesystem::file_size(paths_.tempPath, error);
    // An unreadable size counts as 0. The size is only reported to the caller; install checks the
    // file itself against totalBytes_.
    return error ? 0 : static_cast<int64_t>(downloadedBytes);
}

void UpdateJob::install() {
    if (phase_ != JobPhase::Finishing) {
        return;
    }
    // Set before any box opens, so a second call made meanwhile returns at once.
    phase_ = JobPhase::Ended;
    // One descriptor from the check to the rename: the bytes checked are the bytes put in place.
    const text::FileDescriptor download(openDownload(paths_.tempPath));
    // totalBytes_ can stand for the signed length here because refusalOfLength let it through only
    // when the two were equal.
    if (checkDownload(download.get(), totalBytes_, arguments_.expectedSha256) != DownloadCheck::Good) {
        dialogs_.showMessage(kDownloadDamaged);
        removeQuietly(paths_.tempPath);
        return;
    }
    // The new client starts only after a successful move. When putInPlace fails, it has shown its
    // own message or the user has cancelled, so nothing more is said.
    if (putInPlace(download.get()) && !startProgram_(paths_.targetPath)) {
        dialogs_.showMessage(kStartFailed + paths_.targetPath);
    }
}

// Repeats until the file is moved, the user gives up, or the file no longer passes the check. Only
// a Refused move is offered for retry.
bool UpdateJob::putInPlace(int descriptor) {
    while (true) {
        switch (moveIntoPlace(descriptor, paths_.tempPath, paths_.targetPath)) {
        case MoveResult::Moved:
            return true;
        case MoveResult::NotOurs:
            dialogs_.showMessage(kNotOurs);
            return false;
        case MoveResult::Refused:
            // Leaves the switch, not the loop, and so reaches the question below.
            break;
        }
        if (!dialogs_.askRetryCancel(kReplaceFailed)) {
            return false;
        }
        // The box may have stood open for a long time: the file is checked again before it is moved.
        if (checkDownload(descriptor, totalBytes_, arguments_.expectedSha256) != DownloadCheck::Good) {
            dialogs_.showMessage(kDownloadDamaged);
            removeQuietly(paths_.tempPath);
            return false;
        }
    }
}

// Stops the transfer, waiting for its thread, before the phase changes. A partly written file
// stays on disk until removeOldDownload of a later run with the same path.
void UpdateJob::cancel() {
    downloader_.pause();
    downloader_.release();
    phase_ = JobPhase::Ended;
}

// Serves prepare and begin, where no finished download exists yet that would have to be removed.
void UpdateJob::fail(const std::string& message) {
    dialogs_.showMessage(message);
    phase_ = JobPhase::Ended;
}

} // namespace updater
