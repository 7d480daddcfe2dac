#pragma once
// One client per working folder. The first start in a folder holds a lock file and listens on a local
// socket; a later start in the same folder finds the lock held, connects to the socket, which asks the
// first to show itself, and ends without touching anything of the folder (配置.ini included). Both
// names derive from the application (its name and desktop id, so that the members of a family of builds
// run side by side), the user and the folder, and live in the user's runtime directory.
//
//     SingleInstance instance(instanceKey(appName, desktopId), workingFolder);
//     if (!instance.claim()) { instance.askFirstToShow(); return 0; }
//     instance.setShowRequestHandler([&] { shell.bringToFront(); });

#include <QLocalServer>
#include <QLockFile>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace app {

// What tells this program apart from the other members of its family.
std::string instanceKey(const std::string& appName, const std::string& desktopId);

class SingleInstance {
public:
    // How long a later start tries to reach the first before it gives up and ends all the same.
    static constexpr std::chrono::milliseconds kReachFirstLimit{1500};

    // `directory`: where the lock and the socket go; empty, the user's runtime directory (the system's
    // temporary folder when there is none).
    SingleInstance(const std::string& applicationKey, const std::string& workingFolder,
                   QString directory = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the first in the folder: it holds the lock from now on and listens for
    // later starts. A lock that cannot be made at all (an unwritable directory) does not stop the
    // client: it runs as the first. False when a running client holds the folder.
    bool claim();

    // For a later start: asks the first to show itself; false when it could not be reached in time.
    bool askFirstToShow(std::chrono::milliseconds limit = kReachFirstLimit) const;

    // What the first does when a later start asks (a connection on its socket is the whole request).
    void setShowRequestHandler(std::function<void()> handler) { showRequested_ = std::move(handler); }

    const QString& lockPath() const { return lockPath_; }
    const QString& socketPath() const { return socketPath_; }

private:
    void listen();

    QString lockPath_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    std::function<void()> showRequested_;
};

} // namespace app
