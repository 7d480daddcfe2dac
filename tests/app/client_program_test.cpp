// The client executable itself, run as a separate process.
#include "app/connecting_window.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

bool someoneListensOn(int port) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool listening = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return listening;
}

// Runs the client with the given working directory and extra environment; its exit status, or -1 when
// it had to be killed after the time limit.
int runClient(const std::string& workingDirectory, const std::vector<std::string>& environment) {
    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        variables.emplace_back(*variable);
    }
    variables.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (auto& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    std::string program = testsupport::programPath("Tessary平刷个位大小");
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -2;
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > limit) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ClientProgram, WithNoServerItSaysWhyAndEndsWithZero) {
    if (someoneListensOn(19200)) {
        GTEST_SKIP() << "a server listens on the loopback fallback port";
    }
    testsupport::TempDir directory;
    writeFile(directory.file("deploy.ini"),
              "[deploy]\ninitHost=\nfixedKey=abcdefghijklmno\nanswerFactor=12345\n");
    const std::string transcript = directory.file("messages.txt");
    // Without a window the event loop never runs: the process ends by itself, with 0.
    EXPECT_EQ(runClient(directory.path().string(), {"SSC_DEPLOY=" + directory.file("deploy.ini"),
                                                    "SSC_DIALOG_TRANSCRIPT=" + transcript}),
              0);
    const std::string messages = readFile(transcript);
    EXPECT_TRUE(messages.starts_with("初始化连接服务器失败！：服务器访问失败! 错误代码：9999\n")) << messages;
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1);
}

TEST(ClientProgram, MissingDeploymentSettingsEndWithZero) {
    testsupport::TempDir directory;
    const std::string transcript = directory.file("messages.txt");
    EXPECT_EQ(runClient(directory.path().string(),
                        {"SSC_DEPLOY=" + directory.file("none.ini"), "SSC_DIALOG_TRANSCRIPT=" + transcript}),
              0);
    EXPECT_NE(readFile(transcript).find(directory.file("none.ini")), std::string::npos);
}

TEST(ConnectingWindowDeathTest, ACloseRequestEndsTheProcessWithZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            app::ConnectingWindow window;
            window.show();
            window.close();
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
