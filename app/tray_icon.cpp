#include "app/tray_icon.h"

#include "app/theme.h"

#include <QAction>

namespace app {

TrayIcon::TrayIcon(const QString& toolTip, bool notificationsOn, const Handlers& handlers) {
    showWindow_ = menu_.addAction(QString::fromUtf8(kShowWindowAction));
    notifications_ = menu_.addAction(QString::fromUtf8(kNotificationsAction));
    notifications_->setCheckable(true);
    notifications_->setChecked(notificationsOn);
    menu_.addSeparator();
    quit_ = menu_.addAction(QString::fromUtf8(kQuitAction));

    QObject::connect(showWindow_, &QAction::triggered, &menu_, [show = handlers.showWindow] { show(); });
    QObject::connect(notifications_, &QAction::toggled, &menu_,
                     [changed = handlers.notificationsChanged](bool on) { changed(on); });
    QObject::connect(quit_, &QAction::triggered, &menu_, [quit = handlers.quit] { quit(); });
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &menu_,
                     [show = handlers.showWindow](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                             show();
                         }
                     });

    icon_.setIcon(theme::appIcon());
    icon_.setToolTip(toolTip);
    icon_.setContextMenu(&menu_);
}

bool TrayIcon::showIfTrayAvailable() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return false;
    }
    icon_.show();
    return true;
}

bool TrayIcon::showMessage(const QString& title, const QString& text) {
    if (!icon_.isVisible() || !QSystemTrayIcon::supportsMessages()) {
        return false;
    }
    icon_.showMessage(title, text, QSystemTrayIcon::Information);
    // Handed to the tray, which does not tell whether it was seen.
    return true;
}

void TrayIcon::setToolTip(const QString& text) {
    // Set at every step of the draw clock: only a change reaches the tray.
    if (text != icon_.toolTip()) {
        icon_.setToolTip(text);
    }
}

} // namespace app
