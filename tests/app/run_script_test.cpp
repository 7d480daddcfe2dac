// The run command after its build (scripts/run-built.sh) on a machine without a screen: the server, the
// client on a virtual screen and its picture, and Ctrl+C ending all of them without a word of X11.
#include "tests/support/child_process.h"
#include "tests/support/deploy_file.h"
#include "tests/support/paths.h"
#include "tests/support/server_control.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

#include <arpa/inet.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

// The processes of a group that still run (a zombie has ended; nobody may be left to reap it).
std::vector<std::string> runningMembers(pid_t group) {
    std::vector<std::string> members;
    std::error_code error; // processes come and go while /proc is read
    for (fs::directory_iterator entry("/proc", error), end; !error && entry != end; entry.increment(error)) {
        std::ifstream stat(entry->path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
            continue;
        }
        // pid (name) state ppid pgrp …: the name may hold blanks and parentheses.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        char state = 0;
        pid_t parent = 0;
        pid_t memberGroup = 0;
        rest >> state >> parent >> memberGroup;
        if (memberGroup == group && state != 'Z') {
            members.push_back(line.substr(0, line.rfind(')') + 1));
        }
    }
    return members;
}

bool listensOn(const std::string& host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    const bool listening = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return listening;
}

struct Ending {
    const char* what;
    int signal;
    bool wholeGroup; // a terminal's Ctrl+C signals its whole foreground group; a supervisor the script
    int exitCode;
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.what;
}

class RunScript : public ::testing::TestWithParam<Ending> {};

TEST_P(RunScript, WithoutAScreenASignalEndsEverythingItStartedAndTheTerminalStaysClean) {
    if (!fs::exists("/usr/bin/xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    const Ending& ending = GetParam();
    testsupport::TempDir folder;
    // The server on a loopback address of the test's own, at the port the client's initHost names.
    const std::string host = testsupport::ownLoopbackHost();
    net::DeploySettings deploy = testsupport::randomDeploySettings();
    deploy.initHost = host;
    testsupport::writeDeployFile(folder.file("deploy.ini"), deploy);
    const std::string output = folder.file("terminal.txt");
    // In a process group of its own, as a terminal starts a command (setsid execs it: the script's
    // process is the group's first).
    testsupport::ChildProcess script(
        "/usr/bin/setsid", {testsupport::sourcePath("scripts/run-built.sh"), SSC_BIN_DIR},
        {"DISPLAY=", "WAYLAND_DISPLAY=", "SSC_VERBOSE=", "RUN_FOLDER=" + folder.path().string(),
         "RUN_LISTEN=" + host + ":" + std::to_string(testsupport::kPrimaryInitPort), "DRAW_INTERVAL=1"},
        folder.path().string(), {output, output});
    ASSERT_TRUE(script.started());
    ASSERT_TRUE(testsupport::waitUntil([&] { return ::getpgid(script.pid()) == script.pid(); }));

    // A picture half-way between two draws, and the script's word of it: the client stands on the
    // virtual screen.
    const std::string picture = folder.file("client-screenshot.png");
    const auto toldOfPicture = [&] {
        return readFile(output).find("Screenshot after issue") != std::string::npos;
    };
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return (fs::exists(picture) && toldOfPicture()) || script.ended(); }, std::chrono::seconds(60)))
        << readFile(output);
    ASSERT_TRUE(fs::exists(picture)) << readFile(output);
    std::smatch display;
    const std::string greeting = readFile(output);
    ASSERT_TRUE(std::regex_search(greeting, display, std::regex("Xvfb :([0-9]+)"))) << greeting;
    const std::string screenLock = "/tmp/.X" + display[1].str() + "-lock";
    EXPECT_TRUE(fs::exists(screenLock));

    // Bounded well below a draw interval of the old script's loop (30 s), which held it.
    ASSERT_EQ(::kill(ending.wholeGroup ? -script.pid() : script.pid(), ending.signal), 0);
    EXPECT_EQ(script.waitFor(std::chrono::seconds(10)), ending.exitCode) << readFile(output);
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return runningMembers(script.pid()).empty(); }, std::chrono::seconds(5)))
        << ::testing::PrintToString(runningMembers(script.pid()));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !fs::exists(screenLock); }, std::chrono::seconds(5)))
        << "the virtual screen is still there";
    EXPECT_FALSE(listensOn(host, testsupport::kPrimaryInitPort)) << "the server still runs";

    // The terminal tells what the script does, and nothing of the graphics the client does without.
    const std::string said = readFile(output);
    for (const char* chatter : {"X11", "XDG_RUNTIME_DIR", "OpenGL", "qt.webenginecontext", "graphics backend",
                                "Sandboxing", "Terminated"}) {
        EXPECT_EQ(said.find(chatter), std::string::npos) << chatter << " in:\n" << said;
    }
    EXPECT_NE(said.find("Screenshot after issue"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Endings, RunScript,
                         ::testing::Values(Ending{"CtrlC", SIGINT, true, 130},
                                           Ending{"TermToTheScript", SIGTERM, false, 143}),
                         [](const auto& test) { return std::string(test.param.what); });

} // namespace
