#pragma once
// What the client tells the desktop while it runs: each new draw ("第062期开奖：8 1 5 5 6", under the
// lottery's name, marked "（模拟开奖）" where the server makes its draws up) and the rows of the plan
// shown that it settles (one row: its plan text line, under the plan's name and 中 or 挂). Draws the
// client missed and takes together with a new one (after a sleep, say) are told by the newest alone,
// and the rows they settle in one notice ("结算 9 行：中 7，挂 2", the rows below). Each notice takes the
// place of the one of its kind before it, so one draw notice and one row notice stand at most;
// clicking one shows the main window. The tray icon's tooltip says the current issue and the
// countdown, refreshed at every step of the draw clock. The user turns notices on and off with 桌面通知
// in the tray icon's menu; the choice is kept in 配置.ini as 桌面通知=1 or 0 (missing: on).
//
// Wiring, once start-up has finished:
//     DrawNotices notices({settings, lotteryName, madeUpMark, title, identity, bus}, {show, {}, quit});
//     drawClock.setDrawListener([&](const auto& taken) { notices.onDrawsTaken(taken); });
//     drawClock.setStepListener([&](const auto& countdown) { notices.showStatus(newest, countdown); });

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

// The lottery's name with the mark of made-up draws (empty for real ones); "第" + sequence + "期开奖："
// + the digits, a space between them.
Notice drawNotice(const std::string& lotteryName, const std::string& madeUpMark,
                  const draws::DrawRecord& draw);
// One row: the plan's name, a space, 中 or 挂; the row's line. More: "结算 N 行：中 H，挂 M"; their lines,
// oldest first, one a line.
Notice settledRowsNotice(const std::vector<plans::SettledRow>& rows);
// The tray's tooltip: the title; "第" + sequence + "期 · 距下期 " + the countdown, or "正在开奖……" in
// place of the countdown's part when it is empty (no issue held: the countdown's part alone).
QString statusToolTip(const QString& title, const draws::DrawRecord& current, const std::string& countdown);

class DrawNotices {
public:
    struct Setup {
        const SettingsFile& settings; // read now, written when the user changes the choice
        std::string lotteryName;
        std::string madeUpMark; // follows the lottery's name when the server makes its draws up
        QString title;          // the main window's, which heads the tray's tooltip
        DesktopNotifier::Identity identity;
        std::optional<QDBusConnection> bus; // unset: the session bus
    };

    // `tray`'s notificationsChanged is this object's own; the others are the caller's, and a notice
    // clicked shows the window as the tray's showWindow does.
    DrawNotices(Setup setup, const TrayIcon::Handlers& tray);
    DrawNotices(const DrawNotices&) = delete;
    DrawNotices& operator=(const DrawNotices&) = delete;

    // The draws of one step of the draw clock, oldest first.
    void onDrawsTaken(const std::vector<DrawClock::TakenDraw>& taken);
    // The tray's tooltip for the current issue and the countdown text (empty: the draw is due).
    void showStatus(const draws::DrawRecord& current, const std::string& countdown);

    bool enabled() const { return enabled_; }
    // Turns notices on or off and keeps the choice in 配置.ini.
    void setEnabled(bool on);

    TrayIcon& tray() { return tray_; }
    const DesktopNotifier& notifier() const { return notifier_; }

private:
    const SettingsFile& settings_;
    std::string lotteryName_;
    std::string madeUpMark_;
    QString title_;
    bool enabled_ = true;
    TrayIcon tray_;
    DesktopNotifier notifier_;
};

} // namespace app
