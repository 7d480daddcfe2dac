// The updater against the reference lottery-server: the release is announced by "init" (version,
// address, digest and signature, read through ServerApi as the client reads them) and downloaded from
// the server.

#include "draws/server_api.h"
#include "tests/support/qt/qt_wait.h"
#include "tests/support/release_key.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"
#include "ui/dialogs.h"
#include "updater/updater_window.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace updater {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

// For each case a lottery-server is started with a signed or unsigned release and a chosen fault,
// a ServerApi connects to it, and what init announced is passed on to an UpdaterWindow. The window
// runs under the test's event loop until it signals its end, unless prepare has already refused.
// The files and messages are then compared with the outcome the case names.
constexpr int32_t kAppId = 1011;
const std::string kOldClient = "#!/bin/sh\nexit 0\n";

struct ReleaseCase {
    const char* what;
    std::vector<std::string> faults;
    const char* message; // "" when the update succeeds
    bool signedRelease = true;
};

void PrintTo(const ReleaseCase& release, std::ostream* out) {
    *out << release.what;
}

class UpdaterAgainstServer : public ::testing::TestWithParam<ReleaseCase> {
protected:
    void SetUp() override {
        dialogs.setNextAnswer(false); // a Retry box, should one come, is cancelled
        // The script leaves before the random bytes that follow, so the shell never tries to run
        // them.
        release = "#!/bin/sh\necho started > '" + work.file("mark") + "'\nexit 0\n";
        // A fixed seed gives the same bytes in every run, so a failure can be repeated.
        std::mt19937 generator(116);
        for (int i = 0; i < 700'000; ++i) {
            release.push_back(static_cast<char>(generator()));
        }
        testsupport::writeFile(work.file("新客户端"), release);
        testsupport::writeFile(work.file("client"), kOldClient);
        const auto signature =
            testsupport::signRelease(testsupport::testKeyPair().privatePem, release, "1.16", "测试程序");
        // The line break belongs to the file only; the signature itself carries none.
        testsupport::writeFile(work.file("新客户端.sig"), signature.signature + "\n");
    }

    testsupport::TempDir work;
    std::string release;
    ui::ScriptedDialogs dialogs;
};

TEST_P(UpdaterAgainstServer, DownloadsWhatInitAnnounces) {
    std::vector<std::string> arguments = {"--release-version", "1.16", "--release-file",
                                          work.file("新客户端")};
    if (GetParam().signedRelease) {
        // Without this option the server has no signature to announce, which is how the unsigned
        // case comes about.
        arguments.insert(arguments.end(), {"--release-signature", work.file("新客户端.sig")});
    }
    for (const std::string& fault : GetParam().faults) {
        arguments.insert(arguments.end(), {"--fault", fault});
    }
    testsupport::ServerProcess server({arguments});
    draws::ServerApi api(server.deploy());
    // The window is built from what this call fetched, so the test cannot go on without it.
    ASSERT_TRUE(api.connect(server.baseUrl() + "/appinit.php", kAppId)) << api.lastError();
    const draws::InitInfo& init = api.initInfo();
    EXPECT_EQ(init.version, "1.16");

    // Shortened ticks and retries: a run takes as long as its transfer.
    const WindowOptions quick{.startDelayMs = 1, .progressTickMs = 10, .job = {.retryDelayMs = 1}};
    UpdaterWindow window(
        {"测试程序", "1.15", init.version, init.proupurl, "client", init.prosha256, init.prosignature},
        work.path().string(), dialogs, testsupport::testKeyPair().publicPem, quick);
    bool ended = false;
    QObject::connect(&window, &UpdaterWindow::ended, [&] { ended = true; });
    // When prepare refuses, its message is already there and nothing is left to run; waiting for
    // the end signal could then last until the deadline.
    if (window.prepare()) {
        window.show();
        // The loop must be kept turning, because the window works by timers; a plain sleep would
        // stop it.
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return ended; }));
    }

    const std::string expected = GetParam().message;
    if (expected.empty()) {
        EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front();
        EXPECT_EQ(readFile(work.file("client")), release);
        // The update is over before the started script has necessarily run, so its mark gets time
        // to appear.
        EXPECT_TRUE(testsupport::processEventsUntil([&] { return fs::exists(work.file("mark")); }));
    } else {
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{expected});
        EXPECT_EQ(readFile(work.file("client")), kOldClient);
        // No partial or refused download may stay behind, including the 200,000 bytes of the
        // truncated case.
        EXPECT_FALSE(fs::exists(window.paths().tempPath));
        EXPECT_FALSE(fs::exists(work.file("mark")));
    }
}

// The short names become part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Releases, UpdaterAgainstServer,
    ::testing::Values(
        ReleaseCase{"Good", {}, ""}, ReleaseCase{"NotFound", {"release-404"}, "更新失败!无法获取文件长度！"},
        ReleaseCase{"Truncated", {"release-truncate=200000"}, "更新失败!文件下载中断，请稍后重试。"},
        // A digest other than the one signed: refused before anything is downloaded.
        ReleaseCase{"WrongDigest", {"wrong-digest"}, "更新失败!发布签名与公布的程序、版本、长度和摘要不符。"},
        ReleaseCase{"Unsigned", {}, "更新失败!公布的更新没有发布签名。", false}),
    [](const auto& test) { return std::string(test.param.what); });

} // namespace
} // namespace updater
