/*
 * Sends each notice as an asynchronous D-Bus call and deals with the answer when it arrives. send
 * falls back at once without a connection; otherwise a watcher either hands the notice to the
 * fallback or, for a draw, keeps the returned id for the next draw notice to replace.
 */
#include "app/desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace app {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kServerDefaultExpiry = -1;

} // namespace

DesktopNotifier::DesktopNotifier(Identity identity, std::optional<QDBusConnection> bus, Fallback fallback)
    : identity_(std::move(identity)), bus_(std::move(bus)), fallback_(std::move(fallback)) {}

QDBusConnection& DesktopNotifier::bus() {
    if (!bus_) {
        bus_ = QDBusConnection::sessionBus();
    }
    return *bus_;
}

void DesktopNotifier::send(const Notice& notice, NoticeKind kind) {
    if (!bus().isConnected()) {
        fallBack(notice);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // An id of 0 asks for a new notice, so settled rows never replace one another.
    const uint32_t replaces = kind == NoticeKind::Draw ? lastDrawNoticeId_ : 0;
    const QVariantMap hints{{QStringLiteral("desktop-entry"), identity_.desktopEntry}};
    call << identity_.appName << replaces << identity_.desktopEntry << notice.summary << notice.body
         << QStringList() << hints << kServerDefaultExpiry;

    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call, kReplyTimeoutMs), this);
    // The lambda holds its own copy of the notice, since the caller's may be gone by the time an
    // error needs it for the fallback.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, notice, kind] {
        watcher->deleteLater();
        const QDBusPendingReply<uint32_t> reply = *watcher;
        if (reply.isError()) {
            fallBack(notice);
        } else if (kind == NoticeKind::Draw) {
            lastDrawNoticeId_ = reply.value();
        }
    });
}

void DesktopNotifier::fallBack(const Notice& notice) {
    ++fallbacks_;
    if (fallback_) {
        fallback_(notice);
    }
}

} // namespace app
