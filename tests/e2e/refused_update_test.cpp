// Releases the client must not take, each announced by a real server to the real client: refused before
// the user is asked, with a message that names the cause; nothing is downloaded, nothing written next to
// the client and nothing run, and the client goes on with its current version.
#include "tests/e2e/e2e_support.h"
#include "tests/support/child_process.h"
#include "tests/support/deploy_file.h"
#include "tests/support/paths.h"
#include "tests/support/server_control.h"
#include "tests/support/wait.h"
#include "update/updater_image.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

const std::string kWrongSignature = "发布签名与公布的程序、版本、长度和摘要不符";

// The server's release: the file it serves as version 1.16, and the signature file it announces.
struct Release {
    std::string file;
    std::string signature; // empty: an unsigned release
};

struct RefusedCase {
    const char* what;
    // Makes the release in the operator's (or the attacker's) directory with the build's private key.
    std::function<Release(const testsupport::TempDir& directory, const std::string& privateKey)> make;
    std::string reason;
};

void PrintTo(const RefusedCase& refused, std::ostream* out) {
    *out << refused.what;
}

// A program that leaves a mark when it runs, padded to the length of the other files made here.
std::string writeProgram(const std::string& path, const std::string& mark) {
    const std::string script =
        "#!/bin/sh\ntouch '" + mark + "'\n#" + std::string(5000 - mark.size(), 'x') + "\n";
    writeFile(path, script);
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

class RefusedUpdate : public ::testing::TestWithParam<RefusedCase> {
protected:
    std::string evilMark() const { return appDirectory.file("evil-ran"); }

    testsupport::TempDir operatorDirectory;
    testsupport::TempDir appDirectory;
};

TEST_P(RefusedUpdate, IsNotOfferedNothingIsFetchedAndTheClientGoesOn) {
    const std::string privateKey = e2e::builtInPrivateKeyFile(operatorDirectory);
    if (privateKey.empty()) {
        GTEST_SKIP() << "this build carries no throw-away release key to sign with";
    }
    const fs::path client = appDirectory.path() / e2e::kClientName;
    fs::copy_file(testsupport::programPath(e2e::kClientName), client);
    writeProgram(operatorDirectory.file("new-client"), evilMark());
    const Release release = GetParam().make(operatorDirectory, privateKey);
    std::vector<std::string> arguments = {"--release-version", "1.16", "--release-file", release.file};
    if (!release.signature.empty()) {
        arguments.insert(arguments.end(), {"--release-signature", release.signature});
    }
    testsupport::ServerProcess server(e2e::primaryServer(arguments));

    const std::string transcript = appDirectory.file("messages.txt");
    const std::string deployFile =
        testsupport::writeDeployFile(appDirectory.file("deploy.ini"), server.deploy());
    testsupport::ChildProcess running(client.string(), {}, e2e::clientEnvironment(deployFile, transcript),
                                      appDirectory.path().string());
    // The client goes on after the message: it is still running once its window could have shown.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return testsupport::requestCount(server, "fn:select_draw") > 0; }, std::chrono::seconds(60)))
        << readFile(transcript);
    EXPECT_FALSE(running.ended());
    running.stop(std::chrono::seconds(5));

    EXPECT_EQ(readFile(transcript), "更新已拒绝：" + GetParam().reason + "。\r\n将继续使用当前版本 1.15。\n");
    EXPECT_EQ(testsupport::requestCount(server, "/release/" + fs::path(release.file).filename().string()), 0);
    EXPECT_FALSE(fs::exists(appDirectory.file(update::kUpdaterFileName)));
    EXPECT_FALSE(fs::exists(evilMark()));
    EXPECT_EQ(readFile(client.string()), readFile(testsupport::programPath(e2e::kClientName)));
}

INSTANTIATE_TEST_SUITE_P(
    Releases, RefusedUpdate,
    ::testing::Values(
        // Anyone with the protocol's secrets can answer "init"; without the operator's key their release
        // carries their own signature.
        RefusedCase{
            "ForgedWithTheProtocolSecrets",
            [](const testsupport::TempDir& directory, const std::string&) {
                const std::string key = directory.file("attacker-private.pem");
                EXPECT_EQ(e2e::releaseSign({"keygen", key, directory.file("attacker-public.pem")}), 0);
                const std::string file = directory.file("new-client");
                EXPECT_EQ(e2e::releaseSign({"sign", file, "--version", "1.16", "--key", key}), 0);
                return Release{file, file + ".sig"};
            },
            kWrongSignature},
        // A real, older release, replayed as the newest.
        RefusedCase{"AnOlderSignedReleaseAnnouncedAsNew",
                    [](const testsupport::TempDir& directory, const std::string& key) {
                        const std::string file = directory.file("new-client");
                        EXPECT_EQ(e2e::releaseSign({"sign", file, "--version", "1.14", "--key", key}), 0);
                        return Release{file, file + ".sig"};
                    },
                    kWrongSignature},
        // A genuine signature of 1.16, but over other bytes than the file served.
        RefusedCase{"ASignatureOverOtherBytes",
                    [](const testsupport::TempDir& directory, const std::string& key) {
                        const std::string genuine =
                            writeProgram(directory.file("genuine-client"), directory.file("genuine-ran"));
                        const std::string signature = directory.file("new-client.sig");
                        EXPECT_EQ(e2e::releaseSign({"sign", genuine, "--version", "1.16", "--key", key,
                                                    "--output", signature}),
                                  0);
                        return Release{directory.file("new-client"), signature};
                    },
                    kWrongSignature},
        RefusedCase{"Unsigned",
                    [](const testsupport::TempDir& directory, const std::string&) {
                        return Release{directory.file("new-client"), ""};
                    },
                    "公布的更新没有发布签名"}),
    [](const auto& test) { return std::string(test.param.what); });

} // namespace
