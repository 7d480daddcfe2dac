/*
 * Runs the client's shell inside the test process with everything around it replaced or
 * redirected: directories, dialogs, clock and server address. The constructor fills options with
 * pointers to the harness's own dialogs and clock, so the harness must stay in place while a shell
 * lives. start() builds a shell from those options and stops its draw timer; after that a test
 * moves time with makeDrawDue() and runs the polling with clockStep().
 */
#include "tests/app/shell_harness.h"

#include "app/draw_clock.h"
#include "app/plan_text_box.h"
#include "draws/draw_watcher.h"
#include "draws/server_api.h"

#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace apptest {

int drawRequests(const testsupport::ServerProcess& server) {
    return requestCount(server, "/newphase") + requestCount(server, "fn:newestdraw") +
           requestCount(server, "fn:select_draw");
}

std::string deadUrl() {
    // A port just released by us: nothing listens there.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind picks a free one, which getsockname then writes back into
    // address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/appinit.php";
}

draws::InitInfo announcedInit(const testsupport::ServerProcess& server) {
    draws::ServerApi api(server.deploy());
    api.connect(server.baseUrl() + "/", app::BuildConstants{}.appId);
    return api.initInfo();
}

void CountingPlanTarget::attach(app::Shell& shell) {
    // Set before the view gets its new target, because showPlanText uses box_ without a null
    // check.
    box_ = shell.mainWindow()->controls().planText;
    shell.planView().setTarget(this, shell.planView().planName());
}

void CountingPlanTarget::showPlanText(const std::string& text) {
    ++writes_;
    box_->showPlanText(text);
}

ShellHarness::ShellHarness(const testsupport::ServerProcess& server, std::string planNames)
    : ShellHarness(server.deployPath(), server.baseUrl() + "/", std::move(planNames)) {}

ShellHarness::ShellHarness(const std::string& deployPath, const std::string& initUrl, std::string planNames)
    : clock(clocks::systemClock().unixSeconds(), clocks::systemClock().monotonicMs()) {
    options.constants.planNames = std::move(planNames);
    options.runDirectory = runDirectory.path().string();
    options.deployPath = deployPath;
    options.workingDirectory = workingDirectory.path().string();
    options.primaryInitUrl = "";
    options.fallbackInitUrl = initUrl;
    options.dialogs = &dialogs;
    // ADD_FAILURE marks the test failed but lets it run on.
    options.onConnectingCloseRequest = [] { ADD_FAILURE() << "the connecting window was asked to close"; };
    options.clock = &clock;
    // No desktop's bus: notices go to the fallback unless a test gives a bus of its own.
    options.notificationBus = QDBusConnection(QStringLiteral("ssc-test-no-bus"));
}

bool ShellHarness::start(bool resetPollGate) {
    // Assigning the new shell alone would build it while the old one still lived.
    shell.reset();
    if (resetPollGate) {
        draws::DrawWatcher::resetPollGate();
    }
    shell = std::make_unique<app::Shell>(options);
    const bool started = shell->start();
    if (started) {
        // Only after a successful start: a failed one can leave no main window, and controls()
        // goes through it.
        controls().clock->stop();
    }
    return started;
}

QString ShellHarness::label(const char* name) const {
    return shell->mainWindow()->findChild<QLabel*>(QString::fromUtf8(name))->text();
}

std::string ShellHarness::settingsFile() const {
    return workingDirectory.file("配置.ini");
}

void ShellHarness::clockStep() {
    for (int i = 0; i < app::DrawClock::kTicksPerStep; ++i) {
        shell->drawClock()->onClockTick();
    }
}

void ShellHarness::makeDrawDue() {
    // Takes the later of the two limits plus one second: a draw due at 1000 and a gate ending at
    // 1005 give 1006.
    clock.setUnixSeconds(
        std::max(shell->drawWatcher()->nextDrawTime(), clock.unixSeconds() + draws::kPollGateSeconds) + 1);
}

} // namespace apptest
