// One client per working folder: the lock and the socket in-process, then the client program itself
// started a second time, against a real lottery-server on the app-init endpoint's port.
#include "app/build_constants.h"
#include "app/single_instance.h"
#include "tests/app/shell_harness.h"
#include "tests/support/child_process.h"
#include "tests/support/deploy_file.h"
#include "tests/support/paths.h"
#include "tests/support/qt/qt_wait.h"
#include "tests/support/wait.h"

#include <QWidget>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::readFile;
using testsupport::TempDir;

const std::string kKey = app::instanceKey(app::BuildConstants{}.appName, app::family::kDesktopId);

// Where the lock and the socket go.
QString directoryOf(const TempDir& runtime) {
    return QString::fromStdString(runtime.path().string());
}

TEST(SingleInstance, OneHolderPerFolderAndApplicationUntilItEnds) {
    TempDir runtime;
    TempDir folder;
    TempDir otherFolder;
    const QString directory = directoryOf(runtime);
    auto first = std::make_unique<app::SingleInstance>(kKey, folder.path().string(), directory);
    ASSERT_TRUE(first->claim());
    int showRequests = 0;
    first->setShowRequestHandler([&] { ++showRequests; });

    // The same folder, also by a link to it: the second asks the first to show itself.
    fs::create_directory_symlink(folder.path(), otherFolder.file("link"));
    for (const std::string& path : {folder.path().string(), otherFolder.file("link")}) {
        app::SingleInstance second(kKey, path, directory);
        EXPECT_FALSE(second.claim()) << path;
        EXPECT_TRUE(second.askFirstToShow()) << path;
    }
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return showRequests == 2; }));

    // Another folder, or another member of the family in the same folder, runs beside it.
    app::SingleInstance elsewhere(kKey, otherFolder.path().string(), directory);
    EXPECT_TRUE(elsewhere.claim());
    app::SingleInstance member(app::instanceKey("Tessary后二单式", "com.tessary.ssc.other"),
                               folder.path().string(), directory);
    EXPECT_TRUE(member.claim());

    // Once the first has ended, the folder is free; nobody is left to ask.
    first.reset();
    app::SingleInstance next(kKey, folder.path().string(), directory);
    EXPECT_TRUE(next.claim());
    app::SingleInstance unanswered(kKey, TempDir().path().string(), directory);
    EXPECT_FALSE(unanswered.askFirstToShow(std::chrono::milliseconds(100)));
}

// Runs the client program in the folder with the server's deploy.ini, a transcript of its boxes and
// `runtime` as the user's runtime directory, where its lock and socket go.
std::unique_ptr<ChildProcess> startClient(const testsupport::ServerProcess& server, const TempDir& folder,
                                          const TempDir& runtime) {
    return std::make_unique<ChildProcess>(
        testsupport::programPath(app::BuildConstants{}.exeBaseName), std::vector<std::string>{},
        std::vector<std::string>{"SSC_DEPLOY=" + server.deployPath(), "QT_QPA_PLATFORM=offscreen",
                                 "SSC_DIALOG_TRANSCRIPT=" + folder.file("messages.txt"),
                                 "XDG_RUNTIME_DIR=" + runtime.path().string()},
        folder.path().string());
}

// The client came up: start-up ends by storing the period choice in 配置.ini.
bool cameUp(const TempDir& folder) {
    return testsupport::waitUntil([&] { return fs::exists(folder.file("配置.ini")); },
                                  std::chrono::seconds(90));
}

std::vector<std::string> entriesOf(const TempDir& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A second start in a folder shows the first (held here, in-process) and ends with 0, leaving every
// file of the folder as it was.
TEST(SingleInstance, ASecondStartShowsTheFirstAndEndsTouchingNothing) {
    TempDir folder;
    testsupport::writeFile(folder.file("配置.ini"), "[Tessary平刷个位大小]\r\n公式期数=2\r\n");
    fs::permissions(folder.file("配置.ini"), fs::perms::owner_read); // start-up would make it writable
    const auto before = fs::last_write_time(folder.file("配置.ini"));
    testsupport::ServerProcess server(testsupport::quietServer());

    TempDir runtime;
    app::SingleInstance first(kKey, folder.path().string(), directoryOf(runtime));
    ASSERT_TRUE(first.claim());
    int showRequests = 0;
    first.setShowRequestHandler([&] { ++showRequests; });
    const auto entries = entriesOf(folder);

    auto second = startClient(server, folder, runtime);
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return second->ended(); }, std::chrono::seconds(60)));
    EXPECT_EQ(second->waitFor(std::chrono::seconds(1)), 0);
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return showRequests == 1; }));
    EXPECT_EQ(entriesOf(folder), entries);
    EXPECT_EQ(readFile(folder.file("配置.ini")), "[Tessary平刷个位大小]\r\n公式期数=2\r\n");
    EXPECT_EQ(fs::status(folder.file("配置.ini")).permissions(), fs::perms::owner_read);
    EXPECT_EQ(fs::last_write_time(folder.file("配置.ini")), before);
}

// Two real clients: the second in the same folder ends with 0 while the first goes on; in another
// folder a client runs beside it. A client that was killed leaves its folder free.
TEST(SingleInstance, TheProgramRunsOncePerFolder) {
    testsupport::ServerProcess server(testsupport::primaryServer());
    TempDir runtime;
    TempDir folder;
    TempDir otherFolder;
    auto first = startClient(server, folder, runtime);
    ASSERT_TRUE(cameUp(folder));
    const std::string settings = readFile(folder.file("配置.ini"));

    auto again = startClient(server, folder, runtime);
    EXPECT_EQ(again->waitFor(std::chrono::seconds(60)), 0);
    EXPECT_FALSE(first->ended());
    EXPECT_EQ(readFile(folder.file("配置.ini")), settings);

    auto beside = startClient(server, otherFolder, runtime);
    ASSERT_TRUE(cameUp(otherFolder));
    EXPECT_FALSE(first->ended());
    EXPECT_FALSE(beside->ended());
    EXPECT_EQ(readFile(folder.file("messages.txt")), "");

    ::kill(first->pid(), SIGKILL);
    ASSERT_TRUE(testsupport::waitUntil([&] { return first->ended(); }));
    app::SingleInstance afterCrash(kKey, folder.path().string(), directoryOf(runtime));
    EXPECT_TRUE(afterCrash.claim());
}

} // namespace
