#include "app/single_instance.h"

#include "text/digest.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace app {
namespace {

// Hex digits of the digest in the names: 64 bits, far from any clash between folders.
constexpr size_t kNameDigits = 16;
constexpr unsigned long kRetryPauseMs = 50;
constexpr mode_t kPrivateFolderMode = 0700;

QString userTag() {
    return QStringLiteral("ssc-%1").arg(::getuid());
}

bool lstatOf(const QString& path, struct stat& info) {
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// A folder (not a link to one) of this user that nobody else can write into.
bool isPrivateFolder(const QString& path) {
    struct stat info {};
    return lstatOf(path, info) && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder made with mode 0700 when missing, or put back to 0700 when it is the user's; false when
// something else stands there (another user's folder, a link, a file).
bool prepareOwnFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), kPrivateFolderMode) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    if (!lstatOf(path, info) || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        return false;
    }
    return (info.st_mode & 0777) == kPrivateFolderMode || ::chmod(name.constData(), kPrivateFolderMode) == 0;
}

// A new folder of the user's own under `parent` (mkdtemp: mode 0700, a name nobody could foresee);
// empty when none can be made.
QString freshFolder(const QString& parent) {
    QByteArray pattern = QFile::encodeName(parent + QLatin1Char('/') + userTag() + QStringLiteral("-XXXXXX"));
    return ::mkdtemp(pattern.data()) ? QFile::decodeName(pattern) : QString();
}

QString lockPlaceText(const QString& folder) {
    return folder.isEmpty() ? QStringLiteral("无处可放，本次不查是否已有客户端在运行")
                            : QStringLiteral("单实例锁在 %1").arg(folder);
}

std::string canonicalFolder(const std::string& folder) {
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(folder, error);
    return error ? folder : canonical.string();
}

// "ssc-" + the user's id + the digest of the application and the folder: the user's id keeps users
// apart should the names land in a shared folder.
QString baseName(const std::string& applicationKey, const std::string& workingFolder) {
    const std::string digest = text::sha256Hex(applicationKey + '\n' + canonicalFolder(workingFolder));
    return userTag() + QLatin1Char('-') + QString::fromStdString(digest.substr(0, kNameDigits));
}

} // namespace

std::string instanceKey(const std::string& appName, const std::string& desktopId) {
    return appName + '\n' + desktopId;
}

LockFolder lockFolder(const QString& runtimeDirectory, const QString& temporaryDirectory) {
    if (!runtimeDirectory.isEmpty() && isPrivateFolder(runtimeDirectory)) {
        return {runtimeDirectory, {}};
    }
    const QString why =
        runtimeDirectory.isEmpty()
            ? QString()
            : QStringLiteral("XDG_RUNTIME_DIR（%1）不是当前用户独有的文件夹，未使用；").arg(runtimeDirectory);
    const QString own = temporaryDirectory + QLatin1Char('/') + userTag();
    if (prepareOwnFolder(own)) {
        return {own, why.isEmpty() ? QString() : why + lockPlaceText(own)};
    }
    const QString fresh = freshFolder(temporaryDirectory);
    return {fresh, why + QStringLiteral("%1 不是当前用户的文件夹，未使用；").arg(own) + lockPlaceText(fresh),
            !fresh.isEmpty()};
}

SingleInstance::SingleInstance(const std::string& applicationKey, const std::string& workingFolder,
                               QString directory) {
    LockFolder folder{std::move(directory), {}};
    if (folder.path.isEmpty()) {
        folder = lockFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath());
    }
    baseName_ = baseName(applicationKey, workingFolder);
    placeIn(folder.path, folder.madeForThisRun);
    addNotice(folder.notice);
    QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] {
        while (QLocalSocket* peer = server_.nextPendingConnection()) {
            peer->close();
            peer->deleteLater();
            if (showRequested_) {
                showRequested_();
            }
        }
    });
}

SingleInstance::~SingleInstance() {
    server_.close();
    lock_.reset();
    if (folderMadeForThisRun_) {
        ::rmdir(QFile::encodeName(folder_).constData()); // only when nothing is left in it
    }
}

void SingleInstance::placeIn(const QString& folder, bool madeForThisRun) {
    folder_ = folder;
    folderMadeForThisRun_ = madeForThisRun;
    const QString base = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + baseName_;
    lockPath_ = base.isEmpty() ? QString() : base + QStringLiteral(".lock");
    socketPath_ = base.isEmpty() ? QString() : base + QStringLiteral(".socket");
}

void SingleInstance::addNotice(const QString& text) {
    if (!text.isEmpty()) {
        notice_ += (notice_.isEmpty() ? QString() : QStringLiteral("\n")) + text;
    }
}

bool SingleInstance::removeForeignLock() {
    struct stat info {};
    if (!lstatOf(lockPath_, info) || (S_ISREG(info.st_mode) && info.st_uid == ::geteuid())) {
        return true;
    }
    if (::unlink(QFile::encodeName(lockPath_).constData()) != 0) {
        return false;
    }
    addNotice(QStringLiteral("锁文件 %1 不是当前用户的，已移除；").arg(lockPath_) + lockPlaceText(folder_));
    return true;
}

bool SingleInstance::claim() {
    if (!lockPath_.isEmpty() && !removeForeignLock()) {
        // It stays where it is, unheeded: this run's lock goes to a folder of its own.
        const QString stuck = lockPath_;
        const QString fresh = freshFolder(QDir::tempPath());
        placeIn(fresh, !fresh.isEmpty());
        addNotice(QStringLiteral("锁文件 %1 不是当前用户的，未使用；").arg(stuck) + lockPlaceText(fresh));
    }
    if (lockPath_.isEmpty()) {
        return true; // nowhere to hold a lock: the client runs as the first
    }
    lock_ = std::make_unique<QLockFile>(lockPath_);
    lock_->setStaleLockTime(0); // stale only when its process is gone, however long it has run
    if (lock_->tryLock(0)) {
        listen();
        return true;
    }
    return lock_->error() != QLockFile::LockFailedError;
}

void SingleInstance::listen() {
    // The lock is ours: a socket file left there is a crashed client's.
    QLocalServer::removeServer(socketPath_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.listen(socketPath_);
}

bool SingleInstance::askFirstToShow(std::chrono::milliseconds limit) const {
    // The first may hold the lock a moment before it listens: try again until the limit.
    QDeadlineTimer deadline(limit);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.disconnectFromServer();
            return true;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(
            std::min<unsigned long>(kRetryPauseMs, static_cast<unsigned long>(deadline.remainingTime())));
    }
}

} // namespace app
