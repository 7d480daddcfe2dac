#include "tests/support/qt/qt_wait.h"
#include "tests/support/temp_dir.h"
#include "ui/detached_process.h"
#include "update/update_check.h"
#include "update/updater_image.h"

#include <QProcess>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace update {
namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

struct VersionCase {
    const char* newest;
    const char* own;
    bool newer;
};

TEST(UpdateCheck, VersionsCompareAsSinglePrecisionNumbers) {
    const VersionCase cases[] = {
        {"1.15", "1.15", false},       {"1.2", "1.15", true},      {"", "1.15", false},
        {"beta", "1.15", false},       {"2.0 beta", "1.15", true}, {"1.150", "1.15", false},
        {"1.16", "1.15", true},        {"1.1", "1.15", false},     {"１.１６", "1.15", true},
        {"1.15000001", "1.15", false}, // equal once both are single precision
    };
    for (const VersionCase& c : cases) {
        EXPECT_EQ(isNewerVersion(c.newest, c.own), c.newer) << c.newest << " vs " << c.own;
    }
}

// A shell that records what the check asks of it, boxes included, instead of showing boxes or ending
// the process. Starting a program is recorded too, unless the test lets the real start happen.
class UpdateCheckTest : public ::testing::Test, public UpdateHost, public ui::Dialogs {
protected:
    void SetUp() override {
        client.appName = "Tessary平刷个位大小";
        client.appVersion = "1.15";
        client.exeFileName = "Tessary平刷个位大小";
        client.updaterPath = updaterPathIn(temp.path().string());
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
        return answerOk;
    }

    bool check(const std::string& newest) {
        return checkForUpdate(client, {newest, kUrl, kSha256}, *this, *this);
    }

    const std::string kUrl = "http://127.0.0.1:19200/files/client-1.16";
    const std::string kSha256 = std::string(64, 'a');
    TempDir temp;
    ClientFiles client;
    bool answerOk = true;
    bool realStart = false;
    std::vector<std::string> calls;
    std::string startedProgram;
    std::vector<std::string> startedArguments;
};

TEST_F(UpdateCheckTest, NoNewerVersionGoesOnWithoutAPrompt) {
    EXPECT_TRUE(check("1.15"));
    EXPECT_TRUE(check(""));
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(fs::exists(client.updaterPath));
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

TEST_F(UpdateCheckTest, OkWritesTheCarriedUpdaterAndStartsItWithSixArguments) {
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
    const std::vector<std::string> expected = {"Tessary平刷个位大小", "1.15", "1.16", kUrl,
                                               "Tessary平刷个位大小", kSha256};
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

TEST_F(UpdateCheckTest, ALeftoverUpdaterIsStartedUnchanged) {
    // A stand-in that records its arguments, one a line, started for real as the client starts it.
    const std::string record = temp.file("arguments");
    const std::string script = "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + record + "'\n";
    writeFile(client.updaterPath, script);
    fs::permissions(client.updaterPath, fs::perms::owner_all);
    realStart = true;

    EXPECT_FALSE(check("2.0 beta"));
    EXPECT_EQ(readFile(client.updaterPath), script);
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return readFile(record).ends_with(kSha256 + "\n"); }));
    EXPECT_EQ(readFile(record),
              "Tessary平刷个位大小\n1.15\n2.0 beta\n" + kUrl + "\nTessary平刷个位大小\n" + kSha256 + "\n");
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
