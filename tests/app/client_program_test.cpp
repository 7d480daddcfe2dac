// The client executable itself, run as a separate process.
#include "app/connecting_window.h"
#include "tests/support/child_process.h"
#include "tests/support/deploy_file.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using testsupport::readFile;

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
int runClient(const std::string& workingDirectory, std::vector<std::string> environment,
              const testsupport::ChildOutput& output = {}) {
    environment.emplace_back("QT_QPA_PLATFORM=offscreen");
    // Its lock and socket go to a runtime directory of this test run's, removed at its end (unless the
    // test names one).
    static const testsupport::TempDir runtime;
    environment.emplace_back("XDG_RUNTIME_DIR=" + runtime.path().string()); // the first of a name wins
    testsupport::ChildProcess client(testsupport::programPath("Tessary平刷个位大小"), {}, environment,
                                     workingDirectory, output);
    if (!client.started()) {
        return -2;
    }
    return client.waitFor(std::chrono::seconds(60)).value_or(-1);
}

TEST(ClientProgram, WithNoServerItSaysWhyAndEndsWithZero) {
    if (someoneListensOn(19200)) {
        GTEST_SKIP() << "a server listens on the loopback fallback port";
    }
    testsupport::TempDir directory;
    testsupport::writeDeployFile(directory.file("deploy.ini"));
    const std::string transcript = directory.file("messages.txt");
    // Without a window the event loop never runs: the process ends by itself, with 0.
    EXPECT_EQ(runClient(directory.path().string(), {"SSC_DEPLOY=" + directory.file("deploy.ini"),
                                                    "SSC_DIALOG_TRANSCRIPT=" + transcript}),
              0);
    const std::string messages = readFile(transcript);
    // One box (the transcript ends each with LF; the text's own lines end with CR LF), answered 退出.
    EXPECT_EQ(messages, "初始化连接服务器失败！：服务器访问失败! 错误代码：9999\r\n尝试连接的地址及原因：\r\n"
                        "  http://127.0.0.1:19200/：连接被拒绝\n");
}

// What Qt and the web engine say of the graphics the client does without, of the runtime folder they
// made up and of the engine's set-up stays off the terminal; SSC_VERBOSE=1 shows it all.
TEST(ClientProgram, KeepsTheGraphicsChatterOffTheTerminalUnlessVerbose) {
    testsupport::TempDir directory;
    testsupport::writeDeployFile(directory.file("deploy.ini"));
    const std::vector<std::string> chatter = {"XDG_RUNTIME_DIR", "qt.webenginecontext", "GL Type"};
    for (const bool verbose : {false, true}) {
        const std::string errors = directory.file(verbose ? "verbose.txt" : "quiet.txt");
        // No runtime folder, as on a console: Qt picks one and would say so.
        EXPECT_EQ(runClient(directory.path().string(),
                            {"XDG_RUNTIME_DIR=", "SSC_DEPLOY=" + directory.file("deploy.ini"),
                             "SSC_DIALOG_TRANSCRIPT=" + directory.file("messages.txt"),
                             std::string("SSC_VERBOSE=") + (verbose ? "1" : "")},
                            {"", errors}),
                  0);
        const std::string written = readFile(errors);
        for (const std::string& text : chatter) {
            EXPECT_EQ(written.find(text) != std::string::npos, verbose) << text << " in:\n" << written;
        }
    }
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
