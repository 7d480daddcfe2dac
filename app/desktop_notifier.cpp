/*
 * Sends notices over D-Bus as a small state machine driven by replies. A notice is first parked in
 * its kind's slot, then sendWaiting lets it go once the service's capabilities are known and no
 * earlier notice of that kind is unanswered. Each reply clears the way for the next one, and a
 * failed call hands its notice to the fallback. Reply watchers are children of the notifier, so
 * none of their callbacks run after it is gone.
 */
#include "app/desktop_notifier.h"

#include "app/tray_icon.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace app {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kDefaultAction = QStringLiteral("default");
const QString kBodyMarkup = QStringLiteral("body-markup");
constexpr int kServerDefaultExpiry = -1;
constexpr uchar kUrgencyNormal = 1;

// Must stay the inverse of kindAt, as sendWaiting turns slots back into kinds; a further kind
// needs both functions and a larger kinds_ array.
size_t indexOf(NoticeKind kind) {
    return kind == NoticeKind::Draw ? 0 : 1;
}

NoticeKind kindAt(size_t index) {
    return index == 0 ? NoticeKind::Draw : NoticeKind::SettledRows;
}

// Urgency has to travel as a D-Bus byte, which is why its constant is a uchar and not an int.
QVariantMap hintsOf(NoticeKind kind, const QString& desktopEntry) {
    return {{QStringLiteral("urgency"), QVariant::fromValue(kUrgencyNormal)},
            {QStringLiteral("category"),
             QString::fromLatin1(kind == NoticeKind::Draw ? kDrawCategory : kSettledCategory)},
            {QStringLiteral("desktop-entry"), desktopEntry}};
}

} // namespace

DesktopNotifier::DesktopNotifier(Identity identity, std::optional<QDBusConnection> bus, Fallback fallback,
                                 std::function<void()> activated)
    : identity_(std::move(identity)), bus_(std::move(bus)), fallback_(std::move(fallback)),
      activated_(std::move(activated)) {}

// listening_ can only be true after bus() has filled bus_, so the dereference is valid here.
DesktopNotifier::~DesktopNotifier() {
    if (listening_) {
        bus_->disconnect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                         SLOT(onActionInvoked(uint, QString)));
    }
}

QDBusConnection& DesktopNotifier::bus() {
    if (!bus_) {
        bus_ = QDBusConnection::sessionBus();
    }
    return *bus_;
}

bool DesktopNotifier::idle() const {
    if (capabilities_ == Capabilities::Asked) {
        return false;
    }
    for (const KindState& state : kinds_) {
        if (state.onItsWay || state.waiting) {
            return false;
        }
    }
    return true;
}

// With one notice on its way, a second of the same kind waits and a third overwrites the second,
// so only the first and third are sent. Without a connection the notice skips the slots and falls
// back at once.
void DesktopNotifier::send(const Notice& notice, NoticeKind kind) {
    if (!bus().isConnected()) {
        fallBack(notice);
        return;
    }
    listenForActions();
    kinds_[indexOf(kind)].waiting = notice; // in place of one that had not gone yet: it would be replaced
    sendWaiting();
}

void DesktopNotifier::listenForActions() {
    if (!listening_) {
        // Only the service's own signals: the name's owner, not anyone on the bus.
        listening_ = bus().connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                                   SLOT(onActionInvoked(uint, QString)));
    }
}

// The id 0 is refused because standingId is 0 while a kind has no notice, and would otherwise
// match it. Clicks on other programs' notices arrive here too and are dropped by the id
// comparison.
void DesktopNotifier::onActionInvoked(uint id, const QString& actionKey) {
    if (actionKey != kDefaultAction || id == 0 || !activated_) {
        return;
    }
    for (const KindState& state : kinds_) {
        if (state.standingId == id) {
            activated_();
            return;
        }
    }
}

// Marked as asked before the call goes out, so notices sent meanwhile only park themselves and do
// not ask again.
void DesktopNotifier::askCapabilities() {
    capabilities_ = Capabilities::Asked;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call, kReplyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QStringList> reply = *watcher;
        // An error counts as no markup, and the state still becomes known; otherwise the parked
        // notices would never leave.
        readsMarkup_ = !reply.isError() && reply.value().contains(kBodyMarkup);
        capabilities_ = Capabilities::Known;
        sendWaiting();
    });
}

void DesktopNotifier::sendWaiting() {
    if (capabilities_ == Capabilities::Unknown) {
        askCapabilities();
    }
    if (capabilities_ != Capabilities::Known) {
        return; // the body's form is not known yet
    }
    for (size_t i = 0; i < kinds_.size(); ++i) {
        if (kinds_[i].waiting && !kinds_[i].onItsWay) {
            sendNow(kindAt(i));
        }
    }
}

void DesktopNotifier::sendNow(NoticeKind kind) {
    KindState& state = kinds_[indexOf(kind)];
    // Copied before the slot is emptied, because the reply handler needs the notice for the
    // fallback while the slot may already hold a newer one.
    const Notice notice = *state.waiting;
    state.waiting.reset();
    state.onItsWay = true;

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    const QStringList actions{kDefaultAction, QString::fromUtf8(kShowWindowAction)};
    // The order and types of these arguments form the Notify signature. The standing id is 0 the
    // first time, which asks for a new notice; later it names the one to replace. For a service
    // that reads markup, a body of a<b goes out as a&lt;b.
    call << identity_.appName << state.standingId << identity_.desktopEntry << notice.summary
         << (readsMarkup_ ? notice.body.toHtmlEscaped() : notice.body) << actions
         << hintsOf(kind, identity_.desktopEntry) << kServerDefaultExpiry;

    // The call returns at once; the timeout turns a silent service into an error reply, so
    // onItsWay is cleared in that case too.
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call, kReplyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, notice, kind] {
        watcher->deleteLater();
        KindState& answered = kinds_[indexOf(kind)];
        answered.onItsWay = false;
        const QDBusPendingReply<uint32_t> reply = *watcher;
        if (reply.isError()) {
            // The service may be gone or another one come: ask again what it reads before the next.
            capabilities_ = Capabilities::Unknown;
            fallBack(notice);
        } else {
            // The id is kept for the next replacement and for recognising clicks; after an error
            // the previous id stays.
            answered.standingId = reply.value();
        }
        // Sends what arrived during the wait. After an error the capabilities are unknown again,
        // so this asks for them first and the notice follows with that answer.
        if (answered.waiting) {
            sendWaiting();
        }
    });
}

// Counted even when no fallback was given.
void DesktopNotifier::fallBack(const Notice& notice) {
    ++fallbacks_;
    if (fallback_) {
        fallback_(notice);
    }
}

} // namespace app
