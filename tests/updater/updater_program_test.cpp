// The updater program as the client starts it: copied next to a client under the name 更新器, with the
// release key this build carries, every message written to a transcript. Hostile arguments are refused
// with their cause before the server is asked anything, and none reaches Qt's own option parsing.
#include "tests/support/child_process.h"
#include "tests/support/paths.h"
#include "tests/support/release_key.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"
#include "tests/updater/file_server.h"
#include "updater/window_options.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

// Runs the built program as a child process in a temporary directory and judges it from outside:
// by its exit code, the transcript, the client file and a mark that the new client leaves when it
// runs. SetUp lays out the program and the old client, signedArguments gives seven valid
// arguments, a test alters them, and run starts the program and waits for it. The old client here
// is a script that does nothing, so a mark can only come from the release.
const std::string kOldClient = "#!/bin/sh\nexit 0\n";
const std::string kApp = testsupport::kSignedAppName;

class UpdaterProgram : public ::testing::Test {
protected:
    void SetUp() override {
        privateKey = testsupport::builtInPrivateKeyPem();
        // The program checks against the key built into it, so releases can be signed here only if
        // the private half is at hand. A skip in SetUp also keeps the test's body from running.
        if (privateKey.empty()) {
            GTEST_SKIP() << "this build carries no throw-away release key to sign with";
        }
        fs::copy_file(testsupport::programPath("ssc-updater"), updater);
        writeFile(client, kOldClient);
        fs::permissions(client, fs::perms::owner_all);
        // The padding is one long shell comment: it gives the download some size and leaves the
        // file a script that can really be started.
        release = "#!/bin/sh\necho started > '" + dir.file("mark") + "'\n" + std::string(100'000, '#') + "\n";
    }

    // The seven arguments of a release of `release` signed as `version`, at the address.
    std::vector<std::string> signedArguments(const std::string& url, const std::string& version = "1.16",
                                             const std::string& appName = kApp) const {
        const auto signedRelease = testsupport::signRelease(privateKey, release, version, appName);
        return {appName, "1.15", version, url, "client", signedRelease.sha256, signedRelease.signature};
    }

    // Runs the updater to its end; its exit code.
    std::optional<int> run(const std::vector<std::string>& arguments) {
        testsupport::ChildProcess program(updater, arguments,
                                          {"SSC_DIALOG_TRANSCRIPT=" + transcript, "QT_QPA_PLATFORM=offscreen",
                                           std::string(updater::kTestTickVariable) + "=10"},
                                          dir.path().string(), {dir.file("out.txt"), dir.file("err.txt")});
        return program.waitFor(std::chrono::seconds(60));
    }

    // Declared first, since the paths below are initialised from it in the order of declaration.
    testsupport::TempDir dir;
    std::string updater = dir.file("更新器");
    std::string client = dir.file("client");
    std::string transcript = dir.file("messages.txt");
    std::string privateKey;
    std::string release;
};

TEST_F(UpdaterProgram, QtNeverReadsTheHandedOverArgumentsAsItsOptions) {
    testsupport::FileServer server(release);
    // As the application's name, -platform would make Qt look for a platform plugin named "1.15".
    EXPECT_EQ(run(signedArguments(server.url(), "1.16", "-platform")), 0) << readFile(dir.file("err.txt"));
    EXPECT_EQ(readFile(transcript), "");
    EXPECT_EQ(readFile(client), release);
    // The new client is a process of its own and may write its mark only after the updater has
    // ended, hence the wait.
    EXPECT_TRUE(testsupport::waitUntil([&] { return fs::exists(dir.file("mark")); }));
}

// The change works on positions: 0 application, 1 current version, 2 new version, 3 address, 4
// client file, 5 digest, 6 signature.
struct HostileCase {
    const char* what;
    std::function<void(std::vector<std::string>&)> change;
    const char* reason;
};

TEST_F(UpdaterProgram, RefusesHostileArgumentsWithTheirCauseAndAsksTheServerNothing) {
    testsupport::FileServer server(release);
    const std::string stylesheet = dir.file("evil.qss");
    // A real stylesheet, so that the option would have something to load if Qt did take it.
    writeFile(stylesheet, "* { background: red; }");
    // A well-formed signature from the right key, but over a release one byte longer. Only the
    // comparison with the announced length and digest can refuse it.
    const auto otherRelease = testsupport::signRelease(privateKey, release + "!", "1.16");
    // Signed correctly throughout, so its age is the one ground for refusal.
    const std::vector<std::string> older = signedArguments(server.url(), "1.14");
    const HostileCase cases[] = {
        {"an option for the address", [&](auto& a) { a[3] = "-stylesheet=" + stylesheet; },
         "公布的下载地址无效（只接受 http 或 https 地址）"},
        {"a file address", [](auto& a) { a[3] = "file:///etc/passwd"; },
         "公布的下载地址无效（只接受 http 或 https 地址）"},
        {"an option for the digest", [](auto& a) { a[5] = "-platform"; },
         "公布的文件摘要格式错误（应为 64 位十六进制数）"},
        {"five arguments", [](auto& a) { a.resize(5); }, "公布的更新缺少文件摘要（SHA-256）"},
        {"six arguments", [](auto& a) { a.resize(6); }, "公布的更新没有发布签名"},
        {"markup in the version", [](auto& a) { a[2] = "2.0<img src=/etc/passwd>"; },
         "公布的版本号无效（只能由数字和点组成）"},
        {"a signature over other bytes", [&](auto& a) { a[6] = otherRelease.signature; },
         "发布签名与公布的程序、版本、长度和摘要不符"},
        {"an older signed release", [&](auto& a) { a = older; },
         "新版本 1.14 不高于当前版本 1.15，不允许回退"},
    };
    for (const HostileCase& c : cases) {
        // Removed before each run, so that what is read afterwards was written by this case.
        fs::remove(transcript);
        std::vector<std::string> arguments = signedArguments(server.url());
        c.change(arguments);
        // A refusal also ends with exit code 0; only the transcript tells it from a successful
        // update.
        EXPECT_EQ(run(arguments), 0) << c.what << ": " << readFile(dir.file("err.txt"));
        EXPECT_EQ(readFile(transcript), "更新失败!" + std::string(c.reason) + "。\n") << c.what;
    }
    // One server serves all the cases, so a single request in one of them is enough to fail here.
    EXPECT_EQ(server.requests(), 0);
    EXPECT_EQ(readFile(client), kOldClient);
    EXPECT_FALSE(fs::exists(dir.file("mark")));
}

} // namespace
