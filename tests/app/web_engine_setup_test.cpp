// The web engine's set-up: its switches on the command line, and the client program's panel running
// with them. (The panel drawn in software, as every Qt suite draws it: web_panel_page_test.cpp.)
#include "app/web_engine_setup.h"
#include "tests/support/child_process.h"
#include "tests/support/server_control.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

using Arguments = std::vector<std::string>;

Arguments withSwitchesAfter(Arguments before, const Arguments& after, bool quiet = false) {
    const auto& switches = app::WebEngineSetup::engineSwitches();
    before.insert(before.end(), switches.begin(), switches.end());
    if (quiet) {
        const auto& quietSwitches = app::WebEngineSetup::quietSwitches();
        before.insert(before.end(), quietSwitches.begin(), quietSwitches.end());
    }
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

TEST(WebEngineSetup, TheEnginesSwitchesComeAfterTheMarkAndSwitchesGivenByHandWin) {
    struct Case {
        Arguments given;
        bool quiet;
        Arguments expected;
    };
    const Case cases[] = {
        {{"client"}, false, withSwitchesAfter({"client", "--webEngineArgs"}, {})},
        // The program's own arguments stay before the mark, where the engine does not read them.
        {{"client", "-platform", "xcb"},
         false,
         withSwitchesAfter({"client", "-platform", "xcb", "--webEngineArgs"}, {})},
        // Later switches win in the engine: the user's come after the client's, a log level too.
        {{"client", "--webEngineArgs", "--renderer-process-limit=2"},
         false,
         withSwitchesAfter({"client", "--webEngineArgs"}, {"--renderer-process-limit=2"})},
        {{"client", "--webEngineArgs", "--log-level=0"},
         true,
         withSwitchesAfter({"client", "--webEngineArgs"}, {"--log-level=0"}, true)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::WebEngineSetup::withEngineSwitches(c.given, c.quiet), c.expected) << c.given.size();
    }
}

// The platform is told to offer no OpenGL only while the application object is made: programs the
// client starts (the browser, the updater) find the user's choice again.
TEST(WebEngineSetup, ProgramsTheClientStartsFindTheUsersOpenGLChoice) {
    const std::optional<QByteArray> choices[] = {std::nullopt, QByteArray("xcb_glx")};
    for (const auto& choice : choices) {
        if (choice) {
            qputenv("QT_XCB_GL_INTEGRATION", *choice);
        } else {
            qunsetenv("QT_XCB_GL_INTEGRATION");
        }
        char program[] = "client";
        char* argv[] = {program, nullptr};
        app::WebEngineSetup setup(1, argv);
        EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), "none");
        setup.applicationCreated();
        EXPECT_EQ(qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"), choice.has_value());
        EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), choice.value_or(QByteArray()));
    }
    qunsetenv("QT_XCB_GL_INTEGRATION");
}

// The client program as users start it: its engine, with the switches and the drawing chosen for it,
// runs the server's panel page, whose script asks the server for news (here every 50 ms).
TEST(WebEngineSetup, TheClientProgramsPanelRunsItsPage) {
    testsupport::ServerProcess server(testsupport::primaryServer({"--panel-poll", "50"}));
    testsupport::TempDir directory;
    testsupport::ChildProcess client(SSC_CLIENT_PROGRAM, {},
                                     {"SSC_DEPLOY=" + server.deployPath(),
                                      "SSC_DIALOG_TRANSCRIPT=" + directory.file("messages.txt"),
                                      "QT_QPA_PLATFORM=offscreen"},
                                     directory.path().string());
    ASSERT_TRUE(client.started());
    const bool polled = testsupport::waitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // one request to the server a turn
            return client.ended() || testsupport::requestCount(server, "/panel.json") >= 2;
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(polled && !client.ended()) << testsupport::readFile(directory.file("messages.txt"));
}

} // namespace
