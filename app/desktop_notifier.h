#pragma once
// Desktop notifications: each notice goes to the desktop's notification service
// (org.freedesktop.Notifications on the session bus) without waiting for it; where no service answers
// (no bus, no service, an error or no reply in time) the notice is handed to a fallback instead, the
// tray icon's message. Nothing here ever blocks the window thread or tells the user of a failure.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace app {

struct Notice {
    QString summary; // the first line, in bold on most desktops
    QString body;
};

enum class NoticeKind {
    Draw,       // the newest draw: the next draw's notice takes the place of the last one
    SettledRow, // a plan row settled: each stays
};

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr int kReplyTimeoutMs = 5000;

    struct Identity {
        QString appName;      // the notice's application name
        QString desktopEntry; // the desktop entry's id, which is also the icon's name
    };
    // Where a notice goes when the service does not take it.
    using Fallback = std::function<void(const Notice& notice)>;

    // `bus`: the connection to use; unset, the session bus, connected at the first notice.
    DesktopNotifier(Identity identity, std::optional<QDBusConnection> bus, Fallback fallback);

    void send(const Notice& notice, NoticeKind kind);

    // Notices that went to the fallback so far.
    int fallbacks() const { return fallbacks_; }

private:
    QDBusConnection& bus();
    void fallBack(const Notice& notice);

    Identity identity_;
    std::optional<QDBusConnection> bus_;
    Fallback fallback_;
    uint32_t lastDrawNoticeId_ = 0; // the service's id of the last draw notice, 0 for none
    int fallbacks_ = 0;
};

} // namespace app
