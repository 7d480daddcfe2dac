#pragma once
// Starts the client's shell in-process against a real lottery-server on a loopback port, with its
// settings file in a temporary working directory, scripted message boxes and a clock the test moves.

#include "app/main_window.h"
#include "app/shell.h"
#include "clock/clock.h"
#include "plans/plan_text_target.h"
#include "tests/support/server_control.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"
#include "ui/dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

namespace apptest {

using testsupport::drawNow;
using testsupport::quietServer;
using testsupport::requestCount;

// The requests a draw clock can make: latest issue, newest draw, recent draws.
int drawRequests(const testsupport::ServerProcess& server);

// An address on the loopback where nobody listens.
std::string deadUrl();

// What the server's init call announces to a client (the web panel's page, the version).
draws::InitInfo announcedInit(const testsupport::ServerProcess& server);

// Counts the plan view's writes into the plan text box and passes each on to the box: a newly arrived
// draw and a rebuild write once each.
class CountingPlanTarget final : public plans::PlanTextTarget {
public:
    explicit CountingPlanTarget(int& writes) : writes_(writes) {}
    // Puts itself between the shell's plan view and its plan text box.
    void attach(app::Shell& shell);
    void showPlanText(const std::string& text) override;

private:
    int& writes_;
    plans::PlanTextTarget* box_ = nullptr;
};

class ShellHarness {
public:
    explicit ShellHarness(const testsupport::ServerProcess& server, std::string planNames = "后一大小");
    // Against any server (a cluster's front) at the app-init address, with that deploy.ini.
    ShellHarness(const std::string& deployPath, const std::string& initUrl,
                 std::string planNames = "后一大小");

    // Options for the next start; change them before start().
    app::ShellOptions options;
    ui::ScriptedDialogs dialogs;
    testsupport::TempDir workingDirectory;
    testsupport::TempDir runDirectory;
    clocks::ManualClock clock; // the shell's clock, at the machine's time when the harness is made

    // Starts a fresh shell (the previous one is gone first), normally with the draw watchers' poll gate
    // open as at the program's start. The draw clock's timer is stopped when it started, so the test
    // drives the ticks. The shell's clock is the harness's: the web panel reads it too.
    bool start(bool resetPollGate = true);
    void stop() { shell.reset(); }

    app::Shell& operator*() { return *shell; }
    app::Shell* operator->() { return shell.get(); }
    const app::MainWindow::Controls& controls() const { return shell->mainWindow()->controls(); }
    QString label(const char* name) const;
    std::string settingsFile() const; // path of 配置.ini
    // The next three ticks: one step of the draw clock.
    void clockStep();
    // Moves the clock past the announced draw time and the poll gate: the next step polls.
    void makeDrawDue();

    std::unique_ptr<app::Shell> shell;
};

} // namespace apptest
