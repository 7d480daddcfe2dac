#pragma once
// What the client tells the desktop while it runs: each new draw ("第062期开奖：8 1 5 5 6", under the
// lottery's name) and each row of the plan shown that a draw settles (its plan text line, under the
// plan's name and 中 or 挂). Draws the client missed and takes together with a new one (after a
// sleep, say) are told by the newest alone; every row they settle is told. The user turns this on and
// off with 桌面通知 in the tray icon's menu; the choice is kept in 配置.ini as 桌面通知=1 or 0
// (missing: on).
//
// Wiring, once start-up has finished:
//     DrawNotices notices({settings, lotteryName, identity, bus}, {showWindow, ..., quit});
//     drawClock.setDrawListener([&](const auto& taken) { notices.onDrawsTaken(taken); });

#include "app/desktop_notifier.h"
#include "app/draw_clock.h"
#include "app/tray_icon.h"
#include "draws/draw_record.h"
#include "plans/plan_view.h"

#include <optional>
#include <string>
#include <vector>

namespace app {

class SettingsFile;

inline constexpr const char* kNotificationsKey = "桌面通知";

// The lottery's name; "第" + sequence + "期开奖：" + the digits, a space between them.
Notice drawNotice(const std::string& lotteryName, const draws::DrawRecord& draw);
// The plan's name, a space, 中 or 挂; the row's line.
Notice settledRowNotice(const plans::SettledRow& row);

class DrawNotices {
public:
    struct Setup {
        const SettingsFile& settings; // read now, written when the user changes the choice
        std::string lotteryName;
        DesktopNotifier::Identity identity;
        std::optional<QDBusConnection> bus; // unset: the session bus
    };

    // `tray`'s notificationsChanged is this object's own; the others are the caller's.
    DrawNotices(Setup setup, TrayIcon::Handlers tray);
    DrawNotices(const DrawNotices&) = delete;
    DrawNotices& operator=(const DrawNotices&) = delete;

    // The draws of one step of the draw clock, oldest first.
    void onDrawsTaken(const std::vector<DrawClock::TakenDraw>& taken);

    bool enabled() const { return enabled_; }
    // Turns notices on or off and keeps the choice in 配置.ini.
    void setEnabled(bool on);

    TrayIcon& tray() { return tray_; }
    const DesktopNotifier& notifier() const { return notifier_; }

private:
    const SettingsFile& settings_;
    std::string lotteryName_;
    bool enabled_ = true;
    TrayIcon tray_;
    DesktopNotifier notifier_;
};

} // namespace app
