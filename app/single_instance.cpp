#include "app/single_instance.h"

#include "text/digest.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <filesystem>
#include <unistd.h>

namespace app {
namespace {

// Hex digits of the digest in the names: 64 bits, far from any clash between folders.
constexpr size_t kNameDigits = 16;
constexpr unsigned long kRetryPauseMs = 50;

QString defaultDirectory() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

std::string canonicalFolder(const std::string& folder) {
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(folder, error);
    return error ? folder : canonical.string();
}

// "ssc-" + the user's id + the digest of the application and the folder: the user's id keeps users
// apart where the names land in a shared temporary folder.
QString baseName(const std::string& applicationKey, const std::string& workingFolder) {
    const std::string digest = text::sha256Hex(applicationKey + '\n' + canonicalFolder(workingFolder));
    return QStringLiteral("ssc-%1-%2")
        .arg(::getuid())
        .arg(QString::fromStdString(digest.substr(0, kNameDigits)));
}

} // namespace

std::string instanceKey(const std::string& appName, const std::string& desktopId) {
    return appName + '\n' + desktopId;
}

SingleInstance::SingleInstance(const std::string& applicationKey, const std::string& workingFolder,
                               QString directory) {
    const QString base = (directory.isEmpty() ? defaultDirectory() : directory) + QLatin1Char('/') +
                         baseName(applicationKey, workingFolder);
    lockPath_ = base + QStringLiteral(".lock");
    socketPath_ = base + QStringLiteral(".socket");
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
}

bool SingleInstance::claim() {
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
