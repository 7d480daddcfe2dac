#pragma once
// The client's icon in the desktop's tray, where the desktop has one, with its menu: 显示主窗口,
// 桌面通知 (checkable: desktop notifications on or off) and 退出. Clicking the icon shows the main window
// too. It also carries the notices the notification service did not take, as the tray's message, and a
// tooltip its owner keeps up to date. The menu exists whether or not a tray is there; the icon is shown
// only where one is.

#include <QMenu>
#include <QSystemTrayIcon>
#include <functional>

class QAction;

namespace app {

inline constexpr const char* kShowWindowAction = "显示主窗口";
inline constexpr const char* kNotificationsAction = "桌面通知";
inline constexpr const char* kQuitAction = "退出";

class TrayIcon {
public:
    struct Handlers {
        std::function<void()> showWindow;
        std::function<void(bool on)> notificationsChanged; // the user ticked or cleared 桌面通知
        std::function<void()> quit;
    };

    TrayIcon(const QString& toolTip, bool notificationsOn, const Handlers& handlers);
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Shows the icon when the desktop has a tray; false when it has none.
    bool showIfTrayAvailable();
    bool isShown() const { return icon_.isVisible(); }

    // The tray's own message, where the icon is shown; false when it could not be shown.
    bool showMessage(const QString& title, const QString& text);

    QString toolTip() const { return icon_.toolTip(); }
    void setToolTip(const QString& text);

    QMenu& menu() { return menu_; }
    QAction* showWindowAction() const { return showWindow_; }
    QAction* notificationsAction() const { return notifications_; }
    QAction* quitAction() const { return quit_; }

private:
    QMenu menu_;
    QSystemTrayIcon icon_;
    QAction* showWindow_ = nullptr;
    QAction* notifications_ = nullptr;
    QAction* quit_ = nullptr;
};

} // namespace app
