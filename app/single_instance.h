#pragma once
// One client per working folder and user. The first start in a folder holds a lock file and listens on
// a local socket; a later start in the same folder finds the lock held, connects to the socket, which
// asks the first to show itself, and ends without touching anything of the folder (配置.ini included).
// Both names derive from the application (its name and desktop id, so that the members of a family of
// builds run side by side), the user and the folder, and live in a folder only the user can write:
// their runtime directory, or else one of their own under the temporary folder (lockFolder). Nothing
// another user left there is honoured: a folder or a lock file of someone else never keeps the client
// from starting; it takes a place of its own and its notice says where.
//
//     SingleInstance instance(instanceKey(appName, desktopId), workingFolder);
//     if (!instance.notice().isEmpty()) { tell the user instance.notice(); }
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

struct LockFolder {
    QString path;   // empty when no folder of the user's own could be had
    QString notice; // empty when the folder is the one it should be; else where the lock lives and why
    bool madeForThisRun = false; // a fresh folder, because the usual one is someone else's
};

// Where the user's locks go: `runtimeDirectory` ($XDG_RUNTIME_DIR) when it is a folder of the user's
// own that nobody else can write; else "ssc-" + the user's id under `temporaryDirectory`, made with mode
// 0700 when missing and put back to 0700 when it is the user's; when that one is someone else's or not
// a folder, a fresh folder of the user's own beside it.
LockFolder lockFolder(const QString& runtimeDirectory, const QString& temporaryDirectory);

class SingleInstance {
public:
    // How long a later start tries to reach the first before it gives up and ends all the same.
    static constexpr std::chrono::milliseconds kReachFirstLimit{1500};

    // `directory`: where the lock and the socket go; empty, lockFolder of $XDG_RUNTIME_DIR and the
    // system's temporary folder.
    SingleInstance(const std::string& applicationKey, const std::string& workingFolder,
                   QString directory = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the first in the folder: it holds the lock from now on and listens for
    // later starts. A lock that cannot be made at all (an unwritable directory) does not stop the
    // client: it runs as the first. False when a running client of the user holds the folder. A lock
    // file of another user is taken away first (the notice says so).
    bool claim();

    // For a later start: asks the first to show itself; false when it could not be reached in time.
    bool askFirstToShow(std::chrono::milliseconds limit = kReachFirstLimit) const;

    // What the first does when a later start asks (a connection on its socket is the whole request).
    void setShowRequestHandler(std::function<void()> handler) { showRequested_ = std::move(handler); }

    // Empty when no folder of the user's own could be had.
    const QString& lockPath() const { return lockPath_; }
    const QString& socketPath() const { return socketPath_; }
    // Empty when everything was where it should be; else, for the user, where the lock lives and why.
    const QString& notice() const { return notice_; }

private:
    // The lock and the socket in the folder (none when it is empty).
    void placeIn(const QString& folder, bool madeForThisRun);
    void listen();
    // Takes away a lock file that is not the user's; false when it stays.
    bool removeForeignLock();
    void addNotice(const QString& text);

    QString baseName_;
    QString folder_;
    bool folderMadeForThisRun_ = false;
    QString lockPath_;
    QString socketPath_;
    QString notice_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    std::function<void()> showRequested_;
};

} // namespace app
