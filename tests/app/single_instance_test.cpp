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

#include <QFile>
#include <QWidget>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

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

// Another user's id, for what a test gives away.
constexpr uid_t kOtherUser = 4242;

bool runsAsRoot() {
    return ::geteuid() == 0;
}

void giveAway(const std::string& path) {
    ASSERT_EQ(::lchown(path.c_str(), kOtherUser, kOtherUser), 0) << path;
}

bool isPrivateFolderOfUser(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

// The lock goes to the runtime directory when only the user can write it, else to ssc-<uid> under the
// temporary folder, a folder of the user's own; whatever stands there in its place is passed over for
// a fresh folder of the user's, and the notice says where the lock lives.
TEST(SingleInstance, TheLockLivesInAFolderOnlyTheUserWrites) {
    const std::string own = "ssc-" + std::to_string(::getuid());
    enum class Expect { Runtime, Own, Fresh };
    struct Case {
        const char* what;
        std::function<void(const TempDir& runtime, const TempDir& temp)> prepare;
        bool runtimeGiven;
        Expect where;
        bool needsRoot = false;
    };
    const Case cases[] = {
        {"the runtime directory", [](const TempDir&, const TempDir&) {}, true, Expect::Runtime},
        {"no runtime directory", [](const TempDir&, const TempDir&) {}, false, Expect::Own},
        {"a runtime directory others can write",
         [](const TempDir& runtime, const TempDir&) { fs::permissions(runtime.path(), fs::perms::all); },
         true, Expect::Own},
        {"the user's folder open to others",
         [&](const TempDir&, const TempDir& temp) {
             fs::create_directory(temp.file(own));
             fs::permissions(temp.file(own), fs::perms::all);
         },
         false, Expect::Own},
        {"a link in the folder's place",
         [&](const TempDir&, const TempDir& temp) {
             fs::create_directory(temp.file("elsewhere"));
             fs::permissions(temp.file("elsewhere"), fs::perms::owner_all);
             fs::create_directory_symlink(temp.file("elsewhere"), temp.file(own));
         },
         false, Expect::Fresh},
        {"a file in the folder's place",
         [&](const TempDir&, const TempDir& temp) { writeFile(temp.file(own), ""); }, false, Expect::Fresh},
        {"another user's folder",
         [&](const TempDir&, const TempDir& temp) {
             fs::create_directory(temp.file(own));
             fs::permissions(temp.file(own), fs::perms::owner_all);
             giveAway(temp.file(own));
         },
         false, Expect::Fresh, true},
        {"another user's runtime directory",
         [](const TempDir& runtime, const TempDir&) { giveAway(runtime.path().string()); }, true, Expect::Own,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !runsAsRoot()) {
            continue;
        }
        TempDir runtime;
        TempDir temp;
        fs::permissions(runtime.path(), fs::perms::owner_all);
        c.prepare(runtime, temp);
        const QString runtimePath = c.runtimeGiven ? directoryOf(runtime) : QString();
        const app::LockFolder folder = app::lockFolder(runtimePath, directoryOf(temp));
        EXPECT_TRUE(isPrivateFolderOfUser(folder.path)) << folder.path.toStdString();
        const bool expectedPlace =
            folder.path == (c.where == Expect::Runtime ? runtimePath
                            : c.where == Expect::Own   ? QString::fromStdString(temp.file(own))
                                                       : folder.path);
        EXPECT_TRUE(expectedPlace) << folder.path.toStdString();
        EXPECT_EQ(folder.madeForThisRun, c.where == Expect::Fresh);
        if (c.where == Expect::Fresh) {
            EXPECT_EQ(fs::path(folder.path.toStdString()).parent_path(), temp.path());
            EXPECT_NE(folder.path, QString::fromStdString(temp.file(own)));
        }
        // Only a place other than the one it should be is told, and then where the lock is.
        const bool told = c.where == Expect::Fresh || (c.runtimeGiven && c.where != Expect::Runtime);
        EXPECT_EQ(folder.notice.isEmpty(), !told) << folder.notice.toStdString();
        if (told) {
            EXPECT_TRUE(folder.notice.endsWith(QStringLiteral("单实例锁在 ") + folder.path))
                << folder.notice.toStdString();
        }
    }
}

// Another user's lock file, empty as a start cut short leaves it, is taken away: the client holds the
// folder, says so, and a later start of the user's finds it.
TEST(SingleInstance, AnotherUsersLockFileNeverBlocks) {
    if (!runsAsRoot()) {
        GTEST_SKIP() << "giving a file to another user needs root";
    }
    TempDir runtime;
    TempDir folder;
    fs::permissions(runtime.path(), fs::perms::owner_all);
    app::SingleInstance first(kKey, folder.path().string(), directoryOf(runtime));
    writeFile(first.lockPath().toStdString(), "");
    giveAway(first.lockPath().toStdString());
    ASSERT_TRUE(first.claim());
    EXPECT_NE(first.notice().indexOf(first.lockPath()), -1) << first.notice().toStdString();
    EXPECT_EQ(fs::status(first.lockPath().toStdString()).type(), fs::file_type::regular);

    app::SingleInstance second(kKey, folder.path().string(), directoryOf(runtime));
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(second.notice().isEmpty());
}

// Runs the client program in the folder with the server's deploy.ini, a transcript of its boxes and
// `runtime` as the user's runtime directory, where its lock and socket go (none: its lock goes under
// `temp`, the temporary folder). Its standard error goes to `errors` when given.
std::unique_ptr<ChildProcess> startClient(const testsupport::ServerProcess& server, const TempDir& folder,
                                          const TempDir* runtime, const TempDir* temp = nullptr,
                                          const std::string& errors = {}) {
    std::vector<std::string> environment{"SSC_DEPLOY=" + server.deployPath(), "QT_QPA_PLATFORM=offscreen",
                                         "SSC_DIALOG_TRANSCRIPT=" + folder.file("messages.txt"),
                                         "XDG_RUNTIME_DIR=" + (runtime ? runtime->path().string() : "")};
    if (temp) {
        environment.push_back("TMPDIR=" + temp->path().string());
    }
    return std::make_unique<ChildProcess>(testsupport::programPath(app::BuildConstants{}.exeBaseName),
                                          std::vector<std::string>{}, environment, folder.path().string(),
                                          testsupport::ChildOutput{"", errors});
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
    writeFile(folder.file("配置.ini"), "[Tessary平刷个位大小]\r\n公式期数=2\r\n");
    fs::permissions(folder.file("配置.ini"), fs::perms::owner_read); // start-up would make it writable
    const auto before = fs::last_write_time(folder.file("配置.ini"));
    testsupport::ServerProcess server(testsupport::quietServer());

    TempDir runtime;
    app::SingleInstance first(kKey, folder.path().string(), directoryOf(runtime));
    ASSERT_TRUE(first.claim());
    int showRequests = 0;
    first.setShowRequestHandler([&] { ++showRequests; });
    const auto entries = entriesOf(folder);

    auto second = startClient(server, folder, &runtime);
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
    auto first = startClient(server, folder, &runtime);
    ASSERT_TRUE(cameUp(folder));
    const std::string settings = readFile(folder.file("配置.ini"));

    auto again = startClient(server, folder, &runtime);
    EXPECT_EQ(again->waitFor(std::chrono::seconds(60)), 0);
    EXPECT_FALSE(first->ended());
    EXPECT_EQ(readFile(folder.file("配置.ini")), settings);

    auto beside = startClient(server, otherFolder, &runtime);
    ASSERT_TRUE(cameUp(otherFolder));
    EXPECT_FALSE(first->ended());
    EXPECT_FALSE(beside->ended());
    EXPECT_EQ(readFile(folder.file("messages.txt")), "");

    ::kill(first->pid(), SIGKILL);
    ASSERT_TRUE(testsupport::waitUntil([&] { return first->ended(); }));
    app::SingleInstance afterCrash(kKey, folder.path().string(), directoryOf(runtime));
    EXPECT_TRUE(afterCrash.claim());
}

// Without a runtime directory, another user's lock folder, or their lock file in the user's own, never
// keeps the client from starting: it comes up and says where its lock lives. In the user's own folder
// its lock then holds the working folder against a second start.
TEST(SingleInstance, TheProgramStartsPastAnotherUsersLock) {
    if (!runsAsRoot()) {
        GTEST_SKIP() << "giving a file to another user needs root";
    }
    testsupport::ServerProcess server(testsupport::primaryServer());
    for (const bool folderTheirs : {true, false}) {
        SCOPED_TRACE(folderTheirs ? "their folder" : "their lock file in the user's folder");
        TempDir temp;
        TempDir folder;
        const std::string own = temp.file("ssc-" + std::to_string(::getuid()));
        fs::create_directory(own);
        fs::permissions(own, fs::perms::owner_all);
        const QString lock =
            app::SingleInstance(kKey, folder.path().string(), QString::fromStdString(own)).lockPath();
        writeFile(lock.toStdString(), "");
        giveAway(lock.toStdString());
        if (folderTheirs) {
            giveAway(own);
            // Everything else one could foresee in the shared folder is theirs too: the folder the
            // toolkit falls back to for a runtime directory, and the lock's name right there.
            const std::string fallback = temp.file("runtime-" + std::string(::getpwuid(::getuid())->pw_name));
            fs::create_directory(fallback);
            giveAway(fallback);
            const std::string inTemp = temp.file(fs::path(lock.toStdString()).filename());
            writeFile(inTemp, "");
            giveAway(inTemp);
        }

        auto client = startClient(server, folder, nullptr, &temp, folder.file("errors.txt"));
        // Up, or ended at once as a client that took the lock for a running one would.
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return fs::exists(folder.file("配置.ini")) || client->ended(); },
                                   std::chrono::seconds(90)));
        ASSERT_FALSE(client->ended()) << readFile(folder.file("errors.txt"));
        EXPECT_NE(readFile(folder.file("errors.txt")).find("单实例锁在 "), std::string::npos)
            << readFile(folder.file("errors.txt"));
        if (!folderTheirs) {
            EXPECT_NE(readFile(folder.file("errors.txt")).find(lock.toStdString()), std::string::npos);
            auto again = startClient(server, folder, nullptr, &temp);
            EXPECT_EQ(again->waitFor(std::chrono::seconds(60)), 0);
            EXPECT_FALSE(client->ended());
        }
        EXPECT_EQ(readFile(folder.file("messages.txt")), "");
    }
}

} // namespace
