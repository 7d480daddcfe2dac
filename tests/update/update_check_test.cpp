#include "tests/support/qt/qt_wait.h"
#include "tests/support/release_key.h"
#include "tests/support/temp_dir.h"
#include "ui/detached_process.h"
#include "update/update_check.h"
#include "update/updater_image.h"

#include <QProcess>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace update {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// A shell that records what the check asks of it, boxes included, instead of showing boxes or ending
// the process. Starting a program is recorded too, unless the test lets the real start happen.
class UpdateCheckTest : public ::testing::Test, public UpdateHost, public ui::Dialogs {
protected:
    void SetUp() override {
        client.appName = "Tessary平刷个位大小";
        client.appVersion = "1.15";
        client.exeFileName = "Tessary平刷个位大小";
        client.updaterPath = updaterPathIn(temp.path().string());
        client.publicKeyPem = testsupport::testKeyPair().publicPem;
    }

    void closeConnectingNotice() override { calls.push_back("close notice"); }
    void processPendingEvents() override { calls.push_back("process events"); }
    bool startDetached(const std::string& program, const std::vector<std::string>& arguments) override {
        if (realStart) {
            return ui::startDetached(program, arguments);
        }
        startedProgram = program;
        startedArguments = arguments;
        return true;
    }
    void endProcess(int exitCode) override { calls.push_back("end " + std::to_string(exitCode)); }
    bool show(ui::Buttons buttons, const std::string& text) override {
        calls.push_back((buttons == ui::Buttons::Ok ? "message " : "ask ") + text);
        if (buttons != ui::Buttons::Ok && whileAsked) {
            whileAsked();
        }
        return answerOk;
    }

    // A release of kRelease, signed as the version announced.
    static Announcement signedRelease(const std::string& version) {
        const auto release =
            testsupport::signRelease(testsupport::testKeyPair().privatePem, kRelease, version);
        return {version, kUrl, release.sha256, release.signature};
    }

    bool check(const std::string& newest) { return check(signedRelease(newest)); }
    bool check(const Announcement& release) { return checkForUpdate(client, release, *this, *this); }

    static inline const std::string kUrl = "http://127.0.0.1:19200/files/client-1.16";
    static inline const std::string kRelease = std::string(4000, 'n');
    TempDir temp;
    ClientFiles client;
    bool answerOk = true;
    std::function<void()> whileAsked; // what happens while the user reads the question
    bool realStart = false;
    std::vector<std::string> calls;
    std::string startedProgram;
    std::vector<std::string> startedArguments;
};

TEST_F(UpdateCheckTest, NoNewerVersionGoesOnWithoutAPrompt) {
    EXPECT_TRUE(check("1.15"));
    EXPECT_TRUE(check(Announcement{})); // nothing announced
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(fs::exists(client.updaterPath));
}

// An announcement that would not be newer is no news, whatever its form: no refusal box at every start.
TEST_F(UpdateCheckTest, AVersionThatIsNotNewerStaysSilentWhateverItsForm) {
    for (const char* version :
         {"beta", "1.15-rc1", "1.14<img src=/some/path>", "1.15 beta", "１.１５", "-2"}) {
        Announcement release = signedRelease("1.16");
        release.version = version;
        EXPECT_TRUE(check(release)) << version;
        EXPECT_TRUE(calls.empty()) << version;
        calls.clear();
    }
}

TEST_F(UpdateCheckTest, CancelEndsStartUpWithoutHandingOver) {
    answerOk = false;
    EXPECT_FALSE(check("1.16"));
    const std::vector<std::string> expected = {"close notice", "process events",
                                               "ask Tessary平刷个位大小已经更新至1.16\r\n点击确定立即更新"};
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(fs::exists(client.updaterPath));
    EXPECT_TRUE(startedProgram.empty());
}

TEST_F(UpdateCheckTest, OkWritesTheCarriedUpdaterAndStartsItWithSevenArguments) {
    EXPECT_FALSE(check("1.16"));
    EXPECT_EQ(calls.back(), "end 0");
    const std::string written = readFile(client.updaterPath);
    const auto image = updaterImage();
    ASSERT_GT(image.size(), 0u);
    EXPECT_EQ(written, std::string(reinterpret_cast<const char*>(image.data()), image.size()));
    EXPECT_EQ(written, readFile(SSC_UPDATER_IMAGE_FILE)); // the updater built with this client
    const auto permissions = fs::status(client.updaterPath).permissions();
    EXPECT_EQ(permissions & fs::perms::owner_all, fs::perms::owner_all);

    EXPECT_EQ(startedProgram, client.updaterPath);
    const Announcement release = signedRelease("1.16");
    const std::vector<std::string> expected = {"Tessary平刷个位大小", "1.15",         "1.16",           kUrl,
                                               "Tessary平刷个位大小", release.sha256, release.signature};
    EXPECT_EQ(startedArguments, expected);
}

TEST_F(UpdateCheckTest, TheCarriedImageIsTheUpdaterProgram) {
    ASSERT_TRUE(writeUpdaterImage(client.updaterPath));
    EXPECT_FALSE(writeUpdaterImage(client.updaterPath)); // never over an existing file
    // Started without its arguments the updater ends at once with exit code 0.
    QProcess updater;
    updater.start(QString::fromStdString(client.updaterPath), {});
    ASSERT_TRUE(updater.waitForFinished(10'000));
    EXPECT_EQ(updater.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(updater.exitCode(), 0);
}

// A client that cannot put a new version in its own place hears that it comes through the package
// manager: OK goes on with the current version, Cancel ends start-up; nothing is written or started.
TEST_F(UpdateCheckTest, AClientInstalledByAPackageLeavesTheNewVersionToThePackageManager) {
    client.installedByPackage = true;
    for (const bool ok : {true, false}) {
        calls.clear();
        answerOk = ok;
        EXPECT_EQ(check("1.16"), ok);
        const std::vector<std::string> expected = {
            "close notice", "process events",
            "ask "
            "Tessary平刷个位大小已经更新至1.16\r\n本程序不能在此位置自行更新，新版本请通过系统的软件包管理器"
            "安装。\r\n点击确定继续使用当前版本 1.15，点击取消退出"};
        EXPECT_EQ(calls, expected);
    }
    // The release is checked first: an unsigned one is refused as before.
    calls.clear();
    Announcement unsigned_ = signedRelease("1.16");
    unsigned_.signature.clear();
    EXPECT_TRUE(check(unsigned_));
    EXPECT_TRUE(calls.back().starts_with("message 更新已拒绝：")) << calls.back();
    EXPECT_FALSE(fs::exists(client.updaterPath));
    EXPECT_TRUE(startedProgram.empty());
}

// The same for a folder this user may not write, as where a system installs programs. Root may write
// anywhere, so the check runs in a child process whose real user (the one access(2) asks for) has no
// rights; it takes root back only to remove its own folder.
TEST_F(UpdateCheckTest, AFolderTheUserCannotWriteLeavesTheNewVersionToThePackageManager) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(canReplaceItself(client));
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(temp.path(), readOnly);
    EXPECT_EXIT(
        {
            constexpr uid_t kNobody = 65534;
            const bool asRoot = ::geteuid() == 0;
            if (asRoot && ::setresuid(kNobody, kNobody, 0) != 0) {
                std::_Exit(2);
            }
            const bool goesOn = check("1.16");
            const bool named = calls.back().find("软件包管理器") != std::string::npos;
            const bool passed = goesOn && named && !canReplaceItself(client) && startedProgram.empty();
            if (asRoot && ::setresuid(0, 0, 0) != 0) {
                std::_Exit(3);
            }
            fs::permissions(temp.path(), fs::perms::owner_all);
            fs::remove_all(temp.path()); // this child's own folder: its fixture never ends
            std::_Exit(passed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    fs::permissions(temp.path(), fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(client.updaterPath));
}

struct RefusedRelease {
    const char* what;
    std::function<void(Announcement&, ClientFiles&)> change;
    signing::Refusal refusal;
};

// Each is refused before the user is asked: the message names the cause, nothing is written or started,
// and start-up goes on with the current version.
TEST_F(UpdateCheckTest, ARefusedReleaseIsNotOfferedAndStartUpGoesOn) {
    const auto otherKey = signing::generateKeyPair();
    ASSERT_TRUE(otherKey);
    const RefusedRelease cases[] = {
        {"a build without a key", [](auto&, auto& c) { c.publicKeyPem.clear(); },
         signing::Refusal::NoPublicKey},
        {"markup in the version", [](auto& r, auto&) { r.version = "2.0<img src=/some/path>"; },
         signing::Refusal::BadVersion},
        {"full-width digits", [](auto& r, auto&) { r.version = "１.１６"; }, signing::Refusal::BadVersion},
        {"a file address", [](auto& r, auto&) { r.url = "file:///etc/passwd"; },
         signing::Refusal::BadAddress},
        {"no digest", [](auto& r, auto&) { r.sha256.clear(); }, signing::Refusal::MissingDigest},
        {"a malformed digest", [](auto& r, auto&) { r.sha256 = "abc"; }, signing::Refusal::BadDigest},
        {"no signature", [](auto& r, auto&) { r.signature.clear(); }, signing::Refusal::MissingSignature},
        {"a malformed signature", [](auto& r, auto&) { r.signature += "0"; }, signing::Refusal::BadSignature},
        {"another key's signature",
         [&](auto& r, auto&) {
             r.signature = testsupport::signRelease(otherKey->privatePem, kRelease, "1.16").signature;
         },
         signing::Refusal::WrongSignature},
        {"an older release announced as new",
         [](auto& r, auto&) { r.signature = signedRelease("1.14").signature; },
         signing::Refusal::WrongSignature},
    };
    for (const RefusedRelease& c : cases) {
        calls.clear();
        ClientFiles own = client;
        Announcement release = signedRelease("1.16");
        c.change(release, own);
        EXPECT_TRUE(checkForUpdate(own, release, *this, *this)) << c.what;
        const std::vector<std::string> expected = {
            "close notice", "process events",
            "message 更新已拒绝：" + signing::refusalReason(c.refusal) + "。\r\n将继续使用当前版本 1.15。"};
        EXPECT_EQ(calls, expected) << c.what;
    }
    EXPECT_FALSE(fs::exists(client.updaterPath));
    EXPECT_TRUE(startedProgram.empty());
}

// Whatever is at the updater's path (a leftover, a link, a link planted while the user is asked) goes,
// and the updater this client carries is written in its place and started.
TEST_F(UpdateCheckTest, OnlyTheCarriedUpdaterIsEverStarted) {
    const std::string elsewhere = temp.file("elsewhere");
    const std::string script = "#!/bin/sh\ntouch '" + temp.file("planted-ran") + "'\n";
    const auto image = updaterImage();
    const std::string carried(reinterpret_cast<const char*>(image.data()), image.size());
    const std::function<void()> plants[] = {
        [&] { writeFile(client.updaterPath, script); },
        [&] { fs::create_symlink(elsewhere, client.updaterPath); },
    };
    for (const bool duringQuestion : {false, true}) {
        for (const auto& plant : plants) {
            fs::remove(client.updaterPath);
            writeFile(elsewhere, script);
            startedProgram.clear();
            whileAsked = nullptr;
            if (duringQuestion) {
                whileAsked = plant;
            } else {
                plant();
            }
            EXPECT_FALSE(check("1.16"));
            EXPECT_EQ(startedProgram, client.updaterPath);
            EXPECT_FALSE(fs::is_symlink(client.updaterPath));
            EXPECT_EQ(readFile(client.updaterPath), carried);
            EXPECT_EQ(readFile(elsewhere), script); // a link's target is never written either
        }
    }
}

TEST_F(UpdateCheckTest, AFailedStartIsReportedAndStillEnds) {
    client.updaterPath = temp.file("missing-directory/更新器");
    realStart = true;
    EXPECT_FALSE(check("1.16"));
    const std::vector<std::string> tail = {"message 启动更新器失败！请稍后重试：" + client.updaterPath,
                                           "end 0"};
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()), tail);
}

// Limits the size of files this process writes (a stand-in for a full disk) for as long as it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = SIG_DFL;
};

TEST_F(UpdateCheckTest, AHalfWrittenUpdaterIsRemovedAndNeverStarted) {
    {
        const FileSizeLimit diskFull(4096);
        EXPECT_FALSE(check("1.16"));
    }
    EXPECT_FALSE(fs::exists(client.updaterPath));
    EXPECT_TRUE(startedProgram.empty());
    const std::vector<std::string> tail = {"message 启动更新器失败！请稍后重试：" + client.updaterPath,
                                           "end 0"};
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()), tail);
}

} // namespace
} // namespace update
