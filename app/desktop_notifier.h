#pragma once
// Desktop notifications: each notice goes to the desktop's notification service
// (org.freedesktop.Notifications on the session bus) without waiting for it; where no service answers
// (no bus, no service, an error or no reply in time) the notice is handed to a fallback instead, the
// tray icon's message. Nothing here ever blocks the window thread or tells the user of a failure.
//
// A notice of each kind takes the place of the one before it (the service's replaces_id), so at most
// one of each stands on the screen; a notice sent while the one before it is still on its way waits
// for the service's id and is sent then, a newer one of its kind taking its place meanwhile. Notices
// carry urgency normal, their kind's category and the desktop entry, and a default action: the user
// clicking one of them is told to the activation handler. The body is plain text, escaped for markup
// where the service says it reads markup (body-markup among its capabilities, asked for once).

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace app {

struct Notice {
    QString summary; // the first line, in bold on most desktops
    QString body;    // plain text
};

enum class NoticeKind {
    Draw,        // the newest draw
    SettledRows, // the rows of the plan shown that a step of the draw clock settled
};

// The hints' categories of the two kinds.
inline constexpr const char* kDrawCategory = "x-lottery.draw";
inline constexpr const char* kSettledCategory = "x-lottery.settled";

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
    // `activated`: the user clicked one of the notices standing.
    DesktopNotifier(Identity identity, std::optional<QDBusConnection> bus, Fallback fallback,
                    std::function<void()> activated = {});
    ~DesktopNotifier() override;

    void send(const Notice& notice, NoticeKind kind);

    // Notices that went to the fallback so far.
    int fallbacks() const { return fallbacks_; }
    // Nothing waits to be sent, and the service has answered every notice sent.
    bool idle() const;

private:
    enum class Capabilities { Unknown, Asked, Known };
    struct KindState {
        uint32_t standingId = 0; // the service's id of this kind's notice on the screen; 0 for none
        bool onItsWay = false;   // sent, the service's answer not yet here
        std::optional<Notice> waiting;
    };

    QDBusConnection& bus();
    void listenForActions();
    void askCapabilities();
    void sendWaiting();
    void sendNow(NoticeKind kind);
    void fallBack(const Notice& notice);
    Q_SLOT void onActionInvoked(uint id, const QString& actionKey);

    Identity identity_;
    std::optional<QDBusConnection> bus_;
    Fallback fallback_;
    std::function<void()> activated_;
    bool listening_ = false;
    Capabilities capabilities_ = Capabilities::Unknown;
    bool readsMarkup_ = false;
    std::array<KindState, 2> kinds_;
    int fallbacks_ = 0;
};

} // namespace app
