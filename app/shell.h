#pragma once
// The client's spine: the single instances of the process, the entry steps that need no window, and the
// start-up sequence that runs once the main window exists (server connection, update check, plans, first
// draws, the draw clock). Every failure is reported in a message box and ends start-up; the caller then
// ends the process with exit code 0 and the main window is never shown.

#include "app/app_state.h"
#include "app/connecting_notice.h"
#include "app/draw_session.h"
#include "clock/clock.h"
#include "draws/draw_record.h"
#include "draws/draw_watcher.h"
#include "draws/lottery_calendar.h"
#include "draws/server_api.h"
#include "net/deploy.h"
#include "plans/plan_manager.h"
#include "plans/plan_view.h"

#include <QDBusConnection>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Dialogs;
}

namespace app {

class Commands;
class ConnectingWindow;
class DrawClock;
class DrawNotices;
class MainWindow;
class MainWindowAdapter;
class SettingsFile;

// Ends the window's title when the server says its draws are made up (init's drawsource).
inline constexpr const char* kMadeUpTitleSuffix = "（模拟开奖）";
inline constexpr const char* kBetRangePatternFailure = "正则搜索失败！";

struct ShellOptions {
    BuildConstants constants;
    std::string runDirectory; // the executable's directory: updater file, deploy.ini, installed.ini
    // Empty: $SSC_DEPLOY, else deploy.ini of the run directory, or of the folder its installed.ini names.
    std::string deployPath;
    std::string workingDirectory;               // empty: the process's; holds the settings file
    std::optional<std::string> primaryInitUrl;  // unset: from deploy.ini's initHost (empty skips it)
    std::optional<std::string> fallbackInitUrl; // unset: the reference server on the loopback
    // The update check after the connection, with the process-wide values (names, version, updater
    // path) and the init record: false ends start-up. Unset: checkForUpdateAtStartup.
    std::function<bool(const AppState& state, const draws::InitInfo& init, ui::Dialogs& dialogs,
                       ConnectingNotice& notice)>
        updateCheck;
    ui::Dialogs* dialogs = nullptr;                 // unset: ui::programDialogs()
    std::function<void()> onConnectingCloseRequest; // unset: the process ends at once
    const clocks::Clock* clock = nullptr;           // unset: the system clock
    std::optional<QDBusConnection> notificationBus; // unset: the session bus, at the first notice
};

class Shell {
public:
    explicit Shell(ShellOptions options);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Everything up to a shown main window. False when start-up failed after its message; nothing is
    // shown then, and the process should end with exit code 0.
    bool start();

    // Start-up has finished: from now on the web panel sends links outside.
    bool startupDone() const;

    // Brings the client to the user's eyes (a second start, the tray menu): the main window, restored
    // from the task bar, once start-up has shown it; before that the connecting window.
    void bringToFront();

    // What the program's tests look at; the parts they do not name are reached through these or as the
    // user reaches them (the window's controls, the server).
    const AppState& state() const { return state_; }
    MainWindow* mainWindow() const { return window_.get(); } // made by start()
    const DrawSession& drawSession() const { return session_; }
    plans::PlanView& planView() { return planView_; }
    DrawClock* drawClock() const { return drawClock_.get(); }
    const draws::DrawWatcher* drawWatcher() const { return watcher_.get(); }
    DrawNotices* drawNotices() const { return notices_.get(); } // made when start-up has finished
    ConnectingWindow* connectingWindow() const { return notice_.window(); }

private:
    void removeLeftoverUpdater();
    void readBuildConstants();
    void createMainWindow();
    bool runStartupSequence();
    bool connectToServer();
    bool loadInitialData();
    void finishStartup();
    void startDrawNotices();

    ShellOptions options_;
    std::unique_ptr<ui::Dialogs> ownDialogs_;
    ui::Dialogs* dialogs_ = nullptr;
    std::unique_ptr<plans::PlanReporter> planReporter_;

    AppState state_;
    plans::PlanManager planManager_;
    DrawSession session_;
    plans::PlanView planView_;
    draws::InitInfo initInfo_;
    ConnectingNotice notice_;
    net::DeploySettings deploy_;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<draws::ServerApi> api_;
    std::unique_ptr<draws::LotteryCalendar> calendar_; // from the deployment settings, made by start()
    std::unique_ptr<draws::DrawWatcher> watcher_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<MainWindowAdapter> adapter_;
    std::unique_ptr<Commands> commands_;
    std::unique_ptr<DrawClock> drawClock_;
    std::unique_ptr<DrawNotices> notices_;
};

} // namespace app
