// The client as a package installs it: installed.ini beside the executable names the folder of
// deploy.ini, and a newer release is left to the system's package manager.
#include "app/installation.h"
#include "app/main_window.h"
#include "tests/app/shell_harness.h"
#include "tests/support/release_key.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using apptest::ShellHarness;
using testsupport::ServerProcess;
using testsupport::TempDir;
using testsupport::writeFile;

// Every expectation reads the folder anew, so the one folder passes through three states: no
// installed.ini, a file with just the section, and a file that names a folder.
TEST(Installation, InstalledIniMarksAPackageAndNamesTheFolderOfDeployIni) {
    TempDir run;
    EXPECT_FALSE(app::readInstallation(run.path().string()).byPackage); // the portable folder
    EXPECT_EQ(app::readInstallation(run.path().string()).deployDirectory, run.path().string());
    // The bare section is enough to mark a package; without deployDirectory the folder falls back
    // to the one passed in.
    writeFile(run.file("installed.ini"), "[installed]\r\n");
    EXPECT_TRUE(app::readInstallation(run.path().string()).byPackage);
    EXPECT_EQ(app::readInstallation(run.path().string()).deployDirectory, run.path().string());
    // This text begins with a comment line and ends its lines with a plain \n, where the one
    // before used \r\n, so both forms have to be read.
    writeFile(run.file("installed.ini"),
              "; made at install time\n[installed]\ndeployDirectory=/etc/tessary-ssc\n");
    EXPECT_EQ(app::readInstallation(run.path().string()).deployDirectory, "/etc/tessary-ssc");
}

TEST(InstalledClient, ReadsTheSystemsDeployIniAndLeavesANewerReleaseToThePackageManager) {
    const std::string privateKey = testsupport::builtInPrivateKeyPem();
    if (privateKey.empty()) {
        GTEST_SKIP() << "this build carries no throw-away release key to sign with";
    }
    ::unsetenv("SSC_DEPLOY"); // it would name another file
    TempDir release;
    writeFile(release.file("client"), "new client");
    // Signed over the same bytes and the same version, 1.2, that the server is started with below.
    writeFile(release.file("client.sig"),
              testsupport::signRelease(privateKey, "new client", "1.2").signature + "\n");
    ServerProcess server(
        apptest::quietServer({"--release-version", "1.2", "--release-file", release.file("client"),
                              "--release-signature", release.file("client.sig")}));
    ShellHarness client(server);
    TempDir system;
    writeFile(client.runDirectory.file("installed.ini"),
              "[installed]\ndeployDirectory=" + system.path().string() + "\n");
    // With no path in the options the client has to find deploy.ini through installed.ini, which
    // the message checked below confirms.
    client.options.deployPath.clear();

    // Without the system's deploy.ini the message names the file looked for.
    ASSERT_FALSE(client.start());
    ASSERT_EQ(client.dialogs.messages().size(), 1u);
    EXPECT_NE(client.dialogs.messages()[0].find(system.file("deploy.ini")), std::string::npos)
        << client.dialogs.messages()[0];

    // Only now does the named folder hold a deploy.ini, so the next start gets past the failure
    // above and reaches the question about the release.
    std::filesystem::copy_file(server.deployPath(), system.file("deploy.ini"));
    const std::vector<std::string> question = {
        "Tessary平刷个位大小已经更新至1."
        "2\r\n本程序不能在此位置自行更新，新版本请通过系统的软件包管理器安装。\r\n"
        "点击确定继续使用当前版本 1.15，点击取消退出"};
    // Each start asks again and returns the answer given. The dialogs are cleared first because
    // the whole list of questions is compared, and one left from the round before would make it
    // two.
    for (const bool ok : {true, false}) {
        client.dialogs.clear();
        client.dialogs.setNextAnswer(ok);
        EXPECT_EQ(client.start(), ok);
        EXPECT_TRUE(client->state().installedByPackage);
        EXPECT_EQ(client.dialogs.questions(), question);
        EXPECT_EQ(client->mainWindow()->isVisible(), ok); // OK goes on with this version, Cancel ends
        // Neither answer may leave an updater in the run directory.
        EXPECT_FALSE(std::filesystem::exists(client.runDirectory.file("更新器")));
    }
}

} // namespace
