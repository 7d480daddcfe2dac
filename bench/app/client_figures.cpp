// Figures of the running client against lottery-server on the loopback: the time from process start to
// the main window shown, and the CPU the draw clock costs while it counts down. It prints figures; it
// never fails on time. (The memory of the client program and its helpers over a long run:
// client-footprint.)
//
//   client-figures startup                 one start, then the time in milliseconds
//   client-figures idle SECONDS            CPU share of one core while counting down
#include "app/shell.h"
#include "app/web_engine_setup.h"
#include "tests/support/server_process.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> statFields(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    // The command name may hold spaces; the fields after it are plain.
    const size_t close = line.rfind(')');
    std::istringstream rest(close == std::string::npos ? line : line.substr(close + 2));
    std::vector<std::string> fields{"pid", "comm"};
    for (std::string field; rest >> field;) {
        fields.push_back(field);
    }
    return fields;
}

// Milliseconds since this process was started by the kernel.
double millisecondsSinceProcessStart() {
    const double ticksPerSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
    const double startSeconds = std::stod(statFields("/proc/self/stat").at(21)) / ticksPerSecond;
    std::ifstream uptime("/proc/uptime");
    double upSeconds = 0;
    uptime >> upSeconds;
    return (upSeconds - startSeconds) * 1000.0;
}

// CPU seconds (user + system) this process has used.
double cpuSeconds() {
    const auto fields = statFields("/proc/self/stat");
    return (std::stod(fields.at(13)) + std::stod(fields.at(14))) /
           static_cast<double>(::sysconf(_SC_CLK_TCK));
}

void runEventsFor(std::chrono::seconds duration) {
    QTimer::singleShot(duration, qApp, &QCoreApplication::quit);
    QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    app::WebEngineSetup webEngine(argc, argv);
    QApplication application(webEngine.argc(), webEngine.argv());
    webEngine.applicationCreated();
    QApplication::setQuitOnLastWindowClosed(false);
    const double setupMs = millisecondsSinceProcessStart();
    const std::string mode = argc > 1 ? argv[1] : "startup";
    testsupport::ServerProcess server({{"--interval", "86400"}});
    ui::ScriptedDialogs dialogs;
    testsupport::TempDir directory;
    app::ShellOptions options;
    options.runDirectory = directory.path().string();
    options.workingDirectory = directory.path().string();
    options.deployPath = server.deployPath();
    options.primaryInitUrl = "";
    options.fallbackInitUrl = server.baseUrl() + "/";
    options.dialogs = &dialogs;

    // The server is up before the start-up is timed: the time it took to start is not the client's.
    const auto started = Clock::now();
    app::Shell shell(options);
    if (!shell.start()) {
        std::fprintf(stderr, "start-up failed: %s\n",
                     dialogs.messages().empty() ? "" : dialogs.messages()[0].c_str());
        return 1;
    }
    const double startupMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();

    if (mode == "startup") {
        // Process start to window shown, without the time this program spent starting its server.
        std::printf("window shown %.0f ms after process start (process and Qt set-up %.0f ms, start-up "
                    "sequence %.0f ms)\n",
                    setupMs + startupMs, setupMs, startupMs);
        return 0;
    }
    if (mode == "idle") {
        const int seconds = argc > 2 ? std::stoi(argv[2]) : 60;
        runEventsFor(std::chrono::seconds(5)); // the web panel settles
        const double cpuBefore = cpuSeconds();
        const auto from = Clock::now();
        runEventsFor(std::chrono::seconds(seconds));
        const double wall = std::chrono::duration<double>(Clock::now() - from).count();
        std::printf("counting down for %.0f s: %.3f s of CPU, %.3f %% of one core\n", wall,
                    cpuSeconds() - cpuBefore, 100.0 * (cpuSeconds() - cpuBefore) / wall);
        return 0;
    }
    std::fprintf(stderr, "usage: client-figures startup | idle SECONDS\n");
    return 2;
}
