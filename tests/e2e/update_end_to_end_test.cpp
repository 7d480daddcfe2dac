// A client of version 1.15 meets a server that announces 1.16, signed by the operator with release-sign:
// the user says OK, the client writes the updater it carries and hands over, the updater checks the
// signature, downloads the new executable, checks it, puts it in the client's place and starts it; the
// client's next start removes the updater again.
#include "draws/server_api.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/child_process.h"
#include "tests/support/deploy_file.h"
#include "tests/support/paths.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"
#include "text/digest.h"
#include "update/updater_image.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::readFile;
using testsupport::ServerProcess;

using e2e::kClientName;

// The command line of the running process whose executable is `path`, if one runs. A process that is
// just starting or ending shows an empty command line; that counts as not seen yet.
std::optional<std::vector<std::string>> commandLineOf(const fs::path& path) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        std::error_code linkError;
        if (fs::read_symlink(entry.path() / "exe", linkError) != path) {
            continue;
        }
        const std::string raw = readFile((entry.path() / "cmdline").string());
        std::vector<std::string> arguments;
        for (size_t start = 0; start < raw.size();) {
            const size_t end = raw.find('\0', start);
            arguments.push_back(raw.substr(start, end - start));
            start = end == std::string::npos ? raw.size() : end + 1;
        }
        if (arguments.empty()) {
            continue;
        }
        return arguments;
    }
    return std::nullopt;
}

TEST(UpdateEndToEnd, TheClientIsReplacedByTheAnnouncedVersionAndTheUpdaterRemovedAtTheNextStart) {
    testsupport::TempDir operatorDirectory;
    const std::string privateKey = e2e::builtInPrivateKeyFile(operatorDirectory);
    if (privateKey.empty()) {
        GTEST_SKIP() << "this build carries no throw-away release key to sign with";
    }
    testsupport::TempDir appDirectory;
    const fs::path client = appDirectory.path() / kClientName;
    const fs::path updater = appDirectory.path() / update::kUpdaterFileName;
    const std::string newClient = testsupport::programPath("ssc-test-new-client");
    fs::copy_file(testsupport::programPath(kClientName), client);

    // The operator signs the release away from the server; the server only passes the signature on.
    const std::string signature = operatorDirectory.file("new-client.sig");
    ASSERT_EQ(e2e::releaseSign(
                  {"sign", newClient, "--version", "1.16", "--key", privateKey, "--output", signature}),
              0);
    auto server = std::make_unique<ServerProcess>(e2e::primaryServer(
        {"--release-version", "1.16", "--release-file", newClient, "--release-signature", signature}));
    const draws::InitInfo release = e2e::announcedRelease(*server);
    ASSERT_EQ(release.version, "1.16");
    ASSERT_EQ(release.prosha256, text::sha256HexOfFile(newClient));
    ASSERT_EQ(release.prosignature + "\n", readFile(signature));

    const std::string deployFile =
        testsupport::writeDeployFile(appDirectory.file("deploy.ini"), server->deploy());
    const std::string transcript = appDirectory.file("messages.txt");
    ChildProcess oldClient(client.string(), {}, e2e::clientEnvironment(deployFile, transcript),
                           appDirectory.path().string());
    ASSERT_TRUE(oldClient.started());

    // Watch the updater's command line while it works, until the new client has left its mark.
    std::optional<std::vector<std::string>> updaterCommand;
    const fs::path mark = appDirectory.path() / "new-client-started";
    testsupport::waitUntil(
        [&] {
            if (!updaterCommand) {
                updaterCommand = commandLineOf(updater);
            }
            return fs::exists(mark);
        },
        std::chrono::seconds(90));

    EXPECT_EQ(oldClient.waitFor(std::chrono::seconds(10)), 0);
    EXPECT_EQ(readFile(transcript), kClientName + "已经更新至1.16\r\n点击确定立即更新\n");
    ASSERT_TRUE(updaterCommand) << "the updater was never seen running";
    EXPECT_EQ(*updaterCommand,
              (std::vector<std::string>{updater.string(), kClientName, "1.15", "1.16", release.proupurl,
                                        kClientName, release.prosha256, release.prosignature}));
    const auto image = update::updaterImage();
    EXPECT_EQ(readFile(updater.string()), std::string(image.begin(), image.end()));

    ASSERT_TRUE(fs::exists(mark)) << "the new client was not started";
    EXPECT_EQ(readFile(mark.string()), "0\n");
    EXPECT_EQ(readFile(client.string()), readFile(newClient));
    EXPECT_NE(fs::status(client).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(std::distance(fs::directory_iterator(appDirectory.path()), fs::directory_iterator()), 5)
        << "client, updater, mark, settings and messages: no temporary download left behind";

    // The next start of the client, whatever version it is, removes the updater first thing.
    // (Unlinked first: the new client may still be on its way out, and a running file cannot be written.)
    fs::remove(client);
    fs::copy_file(testsupport::programPath(kClientName), client);
    // With the server gone this start ends after its message, which is all the check needs.
    server.reset();
    fs::remove(transcript);
    ChildProcess nextClient(client.string(), {}, e2e::clientEnvironment(deployFile, transcript),
                            appDirectory.path().string());
    nextClient.waitFor(std::chrono::seconds(60));
    EXPECT_FALSE(fs::exists(updater));
    EXPECT_TRUE(readFile(transcript).starts_with("初始化连接服务器失败！")) << readFile(transcript);
}

} // namespace
