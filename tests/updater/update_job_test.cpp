// The updater's job without its window: its phases, and what it tells the user, against a real file
// server and real files; starting the new client is recorded instead of done.
#include "signing/release_check.h"
#include "tests/support/release_key.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"
#include "tests/updater/file_server.h"
#include "ui/dialogs.h"
#include "updater/update_job.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <unistd.h>

namespace updater {
namespace {

namespace fs = std::filesystem;
using testsupport::FileServer;
using testsupport::readFile;
using testsupport::testKeyPair;
using testsupport::writeFile;

// Each test lays an old client and a fresh UpdateJob in a temporary directory and drives the job
// by hand: prepare, begin, the wait for the transfer, collectDownload, install. The outcome is
// read from the job's phase, the scripted dialogs, the files on the disk and the requests the
// server counted, so a refusal is shown both by its message and by what was left alone. The job
// reaches back into the fixture through its dialogs and its start callback. Most tests choose one
// server fault or one altered argument and leave the rest valid, so that a failure has one cause.
const std::string kApp = "测试程序";
// A retry comes almost at once here; the downloader's own tests time the pause on its clock.
constexpr int kRetryDelayMs = 1;

// In the tests the server is declared before the job, so the job is destroyed first, while the
// server still runs and the fixture members its callback uses still exist. Keep that order in new
// tests.
class UpdateJobTest : public ::testing::Test {
protected:
    // The text "old client" is the marker for an update that did not happen: tests of a refusal
    // read it back from this path.
    void SetUp() override { writeFile(clientPath(), "old client"); }

    // The arguments the client hands over for `release`, served at the address and signed as `version`.
    static UpdaterArguments argumentsFor(const std::string& url, const std::string& release,
                                         const std::string& version = "1.16") {
        // The signature is made from the release's bytes, the version and the application name.
        // The current version 1.15 is not handed to it, so changing that field later leaves the
        // signature valid, while changing the name or the new version breaks it.
        const auto signedRelease = testsupport::signRelease(testKeyPair().privatePem, release, version, kApp);
        return {kApp, "1.15", version, url, "client", signedRelease.sha256, signedRelease.signature};
    }

    // The public key is taken from the fixture at this call, so a test that wants another key must
    // set it before making the job.
    std::unique_ptr<UpdateJob> makeJob(const UpdaterArguments& arguments, const std::string& runDir) {
        return std::make_unique<UpdateJob>(
            arguments, runDir, dialogs,
            [this](const std::string& path) {
                // The path is recorded even when the start is to fail, and startSucceeds is read
                // only when the callback runs. A test may therefore set it after the job was made.
                started.push_back(path);
                return startSucceeds;
            },
            publicKey, JobOptions{.retryDelayMs = kRetryDelayMs});
    }
    std::unique_ptr<UpdateJob> makeJob(const FileServer& server) {
        return makeJob(argumentsFor(server.url(), content), temp.path().string());
    }

    // Runs the transfer to its end and the steps after it.
    void finish(UpdateJob& job) {
        // A failed ASSERT leaves only this helper, not the test that called it; the test's own
        // later checks still run and may fail as a consequence.
        ASSERT_TRUE(testsupport::waitUntil([&] { return job.transferOver(); }));
        // An empty result means that the transfer failed. It compares unequal to any size, so the
        // next check stops the helper before install is called on a failed download.
        const std::optional<int64_t> bytes = job.collectDownload();
        ASSERT_EQ(bytes, static_cast<int64_t>(content.size()));
        EXPECT_EQ(job.phase(), JobPhase::Finishing);
        job.install();
    }

    std::string clientPath() const { return temp.file("client"); }
    // A directory where the client should be: the rename is refused until the test clears it.
    void lockClient() const {
        // The old client has to go first, since a directory cannot be created where a file stands.
        // When nothing is there, remove just returns false, which lets a loop call this again
        // after its last round cleared the path.
        fs::remove(clientPath());
        fs::create_directory(clientPath());
        // With a file inside, the directory cannot be removed by a plain remove, so the tests
        // clear it with remove_all.
        writeFile(clientPath() + "/busy", "x");
    }

    // Long enough to be stopped midway: a hold at 100,000 leaves 200,000 bytes to come.
    const std::string content = std::string(300'000, 'n');
    testsupport::TempDir temp;
    ui::ScriptedDialogs dialogs;
    std::string publicKey = testKeyPair().publicPem;
    std::vector<std::string> started;
    bool startSucceeds = true;
};

TEST_F(UpdateJobTest, GoesThroughItsPhasesToTheStartedClient) {
    // The hold makes the pause repeatable: the server sends 100,000 of 300,000 bytes and waits, so
    // the transfer cannot finish before the test pauses it.
    FileServer server(content, {.holdAtOffset = 100'000});
    auto job = makeJob(server);
    EXPECT_EQ(job->phase(), JobPhase::Created);
    ASSERT_TRUE(job->prepare());
    EXPECT_EQ(job->phase(), JobPhase::Ready);
    EXPECT_EQ(job->totalBytes(), static_cast<int64_t>(content.size()));
    // The refused second call must also leave the phase alone, or the begin that follows would not
    // succeed.
    EXPECT_FALSE(job->prepare()); // once only

    ASSERT_TRUE(job->begin());
    EXPECT_EQ(job->phase(), JobPhase::Downloading);
    EXPECT_FALSE(job->begin());
    // Equality is enough because the count cannot pass the hold. Without the hold it could jump
    // over this value between two looks.
    ASSERT_TRUE(testsupport::waitUntil([&] { return job->downloader().receivedBytes() == 100'000; }));
    job->pause();
    EXPECT_EQ(job->phase(), JobPhase::Paused);
    EXPECT_FALSE(job->transferOver()); // a paused transfer is never collected
    // Lifted before the resume, because every answer stops at this offset while the fault is set;
    // with it still set, finish could wait in vain for the end.
    server.setFaults({});
    job->resume();
    EXPECT_EQ(job->phase(), JobPhase::Downloading);

    finish(*job);
    EXPECT_EQ(job->phase(), JobPhase::Ended);
    EXPECT_EQ(readFile(clientPath()), content);
    // Compares the whole list, so a client started twice fails the test as well as one not
    // started.
    EXPECT_EQ(started, std::vector<std::string>{clientPath()});
    EXPECT_TRUE(dialogs.messages().empty());
}

// The user pauses just after the transfer failed (before the window's next tick saw it): the failure is
// still reported, and resuming does not start the transfer over.
TEST_F(UpdateJobTest, APauseAfterTheTransferFailedKeepsTheFailure) {
    // HEAD announces the true 300,000 bytes and GET sends 400,000. The length therefore passes
    // prepare, and the failure arises in the transfer itself.
    FileServer server(content, {.extraBodyBytes = 100'000});
    auto job = makeJob(server);
    ASSERT_TRUE(job->prepare());
    ASSERT_TRUE(job->begin());
    // Asks the downloader and not the job, to reach the moment when the transfer has failed but
    // the job has not yet been asked about it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return job->downloader().isOver(); }));
    job->pause();
    // The pause is not taken up, since a job in the Paused phase would not report its transfer as
    // over and the failure would stay hidden.
    EXPECT_EQ(job->phase(), JobPhase::Downloading);
    job->resume();
    EXPECT_TRUE(job->transferOver());
    EXPECT_FALSE(job->collectDownload());
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"更新失败!下载的文件已损坏，请稍后重试。"});
    // One GET in all: a body that is too long is not tried again, and the resume sent no second
    // request.
    EXPECT_EQ(server.rangeHeaders().size(), 1u);
    EXPECT_EQ(readFile(clientPath()), "old client");
}

TEST_F(UpdateJobTest, ANewClientThatDoesNotStartIsReported) {
    FileServer server(content);
    auto job = makeJob(server);
    startSucceeds = false;
    ASSERT_TRUE(job->prepare());
    ASSERT_TRUE(job->begin());
    finish(*job);
    // The new file stays in place although it did not start; the old client is not put back. The
    // message accordingly says that the update is complete and asks for a start by hand.
    EXPECT_EQ(readFile(clientPath()), content);
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{"更新完成，但无法启动新版本，请手动启动：" + clientPath()});
}

TEST_F(UpdateJobTest, ACancelledJobBeginsNothing) {
    FileServer server(content);
    auto job = makeJob(server);
    ASSERT_TRUE(job->prepare());
    job->cancel();
    EXPECT_EQ(job->phase(), JobPhase::Ended);
    EXPECT_FALSE(job->begin());
    EXPECT_FALSE(job->collectDownload());
    // This list holds GET requests only, so the HEAD request that asks for the length does not
    // show up in it.
    EXPECT_TRUE(server.rangeHeaders().empty());
    EXPECT_EQ(readFile(clientPath()), "old client");
    EXPECT_TRUE(started.empty());
}

// The change receives the key as well as the arguments, because one case alters the build's key
// and not what was handed over. The reason is the bare middle of the message; the test adds the
// opening and the full stop.
struct HostileArguments {
    const char* what;
    std::function<void(UpdaterArguments&, std::string& publicKey)> change;
    std::string reason;
};

// Each is refused with its cause before anything is asked of the server or done on the disk.
TEST_F(UpdateJobTest, ArgumentsThatFailTheCheckAskNothingOfTheServer) {
    using signing::Refusal;
    using signing::refusalReason;
    // The server has no faults, so a job that wrongly got past the check would find a working
    // download and be counted.
    FileServer server(content);
    const auto otherKey = signing::generateKeyPair();
    ASSERT_TRUE(otherKey);
    // Signs the given version properly, so that the cases with an old version can be refused only
    // for the version and not for the signature.
    const auto signedAs = [&](const std::string& version) {
        return argumentsFor(server.url(), content, version);
    };
    // Each case spoils one thing in otherwise valid input. "1.150" must count as no newer than
    // "1.15"; comparing the parts as whole numbers would take 150 as higher than 15 and let it
    // through. Markup in the current version needs a check of its own, as the signature does not
    // cover that field.
    const HostileArguments cases[] = {
        {"a build without a key", [](auto&, auto& key) { key.clear(); }, refusalReason(Refusal::NoPublicKey)},
        {"markup in the current version", [](auto& a, auto&) { a.currentVersion = "1.15<b>"; },
         "当前版本号无效（只能由数字和点组成）"},
        {"markup in the new version", [](auto& a, auto&) { a.newVersion = "2.0<img src=/some/path>"; },
         refusalReason(Refusal::BadVersion)},
        {"an older release", [&](auto& a, auto&) { a = signedAs("1.14"); },
         "新版本 1.14 不高于当前版本 1.15，不允许回退"},
        {"the same version", [&](auto& a, auto&) { a = signedAs("1.150"); },
         "新版本 1.150 不高于当前版本 1.15，不允许回退"},
        {"an option for an address", [](auto& a, auto&) { a.downloadUrl = "-platform"; },
         refusalReason(Refusal::BadAddress)},
        {"a file address", [](auto& a, auto&) { a.downloadUrl = "file:///etc/passwd"; },
         refusalReason(Refusal::BadAddress)},
        {"five arguments: no digest", [](auto& a, auto&) { a.expectedSha256.clear(), a.signature.clear(); },
         refusalReason(Refusal::MissingDigest)},
        {"a malformed digest", [](auto& a, auto&) { a.expectedSha256 = "-stylesheet"; },
         refusalReason(Refusal::BadDigest)},
        {"six arguments: no signature", [](auto& a, auto&) { a.signature.clear(); },
         refusalReason(Refusal::MissingSignature)},
        {"a malformed signature", [](auto& a, auto&) { a.signature.pop_back(); },
         refusalReason(Refusal::BadSignature)},
        {"another key's signature",
         [&](auto& a, auto&) {
             // Only the signature is replaced. Program, version and bytes are the same as in the
             // valid arguments, so the key is the one difference.
             a.signature = testsupport::signRelease(otherKey->privatePem, content, "1.16", kApp).signature;
         },
         refusalReason(Refusal::WrongSignature)},
        {"signed for another application", [](auto& a, auto&) { a.appName = "别的程序"; },
         refusalReason(Refusal::WrongSignature)},
    };
    // A file left at the download's own path shows whether a refused job touched the disk: it must
    // still hold its text after prepare.
    const std::string oldDownload = updaterPaths(temp.path().string(), "client").tempPath;
    for (const HostileArguments& c : cases) {
        dialogs.clear();
        writeFile(oldDownload, "left over");
        UpdaterArguments arguments = signedAs("1.16");
        // Restored for each case, since the case without a key empties it and would otherwise make
        // the later ones fail for that reason.
        publicKey = testKeyPair().publicPem;
        // Must come before makeJob, which hands both the arguments and the key to the job.
        c.change(arguments, publicKey);
        auto job = makeJob(arguments, temp.path().string());
        EXPECT_FALSE(job->prepare()) << c.what;
        EXPECT_EQ(job->phase(), JobPhase::Ended) << c.what;
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"更新失败!" + c.reason + "。"}) << c.what;
        EXPECT_EQ(readFile(oldDownload), "left over") << c.what;
    }
    // Counts HEAD as well as GET over all the cases, so not even the file's length was asked for.
    EXPECT_EQ(server.requests(), 0);
    EXPECT_EQ(readFile(clientPath()), "old client");
}

TEST_F(UpdateJobTest, ALengthOtherThanTheSignedOneIsRefusedBeforeTheDownload) {
    struct Case {
        int64_t announcedBytes;
        std::string reason;
    };
    const int64_t size = static_cast<int64_t>(content.size());
    // The first length is one byte over the signed 300,000. The second is 2 to the power of 62,
    // which breaks both rules; the message expected is the one about the 512 MiB limit, so that
    // limit has to be tested before the signed length.
    const Case cases[] = {
        {size + 1, "服务器报告的文件长度 300001 字节与签名的 300000 字节不符"},
        {int64_t{1} << 62, "服务器报告的文件长度 4611686018427387904 字节超过 512 MiB 的上限"},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        // Only the HEAD answer lies. The body would be right, so the refusal can come from the
        // announced length alone.
        FileServer server(content, {.headLengthBytes = c.announcedBytes});
        auto job = makeJob(server);
        EXPECT_FALSE(job->prepare());
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"更新失败!" + c.reason + "。"});
        EXPECT_TRUE(server.rangeHeaders().empty());
    }
}

// A file system of 1 MiB of its own for the client's directory; unmounted at the end.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& directory) : directory_(directory) {
        fs::create_directory(directory_);
        // Mounting needs privileges that a test run often lacks. The result is kept instead of
        // treated as an error, so that the test can skip itself.
        mounted_ = ::mount("tmpfs", directory_.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    // The disk is a local of the test and the temporary directory a member of the fixture, so the
    // unmount comes before the directory is destroyed. The detaching form works even if something
    // still has a file open there.
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(directory_.c_str(), MNT_DETACH);
        }
    }
    // A copy would unmount the same directory a second time.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::string directory_;
    bool mounted_ = false;
};

TEST_F(UpdateJobTest, ADownloadThatCannotFitOnTheDiskIsNotBegun) {
    const SmallDisk disk(temp.file("small"));
    if (!disk.mounted()) {
        GTEST_SKIP() << "no permission to mount a small file system here";
    }
    // 2,000,000 bytes against a disk of 1,048,576: it cannot fit, however little the file system
    // keeps for itself.
    const std::string large(2'000'000, 'L');
    FileServer server(large);
    auto job = makeJob(argumentsFor(server.url(), large), temp.file("small"));
    EXPECT_FALSE(job->prepare());
    // An ASSERT, because the next check reads the first message and must not run on an empty list.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    // Only the beginning is compared, as the free space named after it depends on the file system.
    EXPECT_TRUE(dialogs.messages()[0].starts_with("更新失败!磁盘空间不足：需要 2000000 字节，只有 "))
        << dialogs.messages()[0];
    EXPECT_TRUE(server.rangeHeaders().empty());
}

TEST_F(UpdateJobTest, AServerThatKeepsHangingUpIsGivenUpWithAClearMessage) {
    // A byte, then the connection closes: every time, however often it is asked.
    FileServer server(content, {.cutAfterBytes = 1, .cutAnswers = -1});
    auto job = makeJob(server);
    ASSERT_TRUE(job->prepare());
    ASSERT_TRUE(job->begin());
    ASSERT_TRUE(testsupport::waitUntil([&] { return job->transferOver(); }));
    EXPECT_FALSE(job->collectDownload());
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{"更新失败!连接反复中断，已尝试 10 次，请稍后重试。"});
    // Ten attempts make ten GET requests. Each one brought at most a byte, so a little progress
    // must not start the count again, or a file of 300,000 bytes would keep the job busy almost
    // without end.
    EXPECT_EQ(server.rangeHeaders().size(), 10u);
    EXPECT_EQ(readFile(clientPath()), "old client");
}

// A file of exactly the announced length whose SHA-256 is another is refused, whether the server sent it
// so or it became so while the Retry box stood: the old client stays, nothing is started.
TEST_F(UpdateJobTest, AFileOfTheAnnouncedLengthButAnotherDigestIsRefused) {
    // The same 300,000 bytes in length but another letter, so that a check of the size cannot tell
    // the two apart.
    const std::string other(content.size(), 'm');
    for (const bool afterRetry : {false, true}) {
        dialogs.clear();
        writeFile(clientPath(), "old client");
        FileServer server(afterRetry ? content : other);
        auto job = makeJob(argumentsFor(server.url(), content), temp.path().string());
        if (afterRetry) {
            // The blocked rename is what brings up the Retry box, and with it the moment in which
            // the file is changed.
            lockClient();
            // Runs while the box stands and then answers Retry. It reads the job's paths, so it
            // can only be set once the job exists.
            dialogs.setNextAnswer(true, [&] {
                writeFile(job->paths().tempPath, other); // in place: the same file, other bytes
                // Clears the way for the rename before the retry. If the changed file were not
                // checked again, it would now replace the old client and the test would see it.
                fs::remove_all(clientPath());
                writeFile(clientPath(), "old client");
            });
        }
        ASSERT_TRUE(job->prepare());
        ASSERT_TRUE(job->begin());
        // The helper's check of the size passes here in both rounds; the wrong digest shows in the
        // messages and files afterwards.
        finish(*job);
        EXPECT_EQ(dialogs.retryQuestions().size(), afterRetry ? 1u : 0u);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"更新失败!下载的文件已损坏，请稍后重试。"})
            << afterRetry;
        EXPECT_EQ(readFile(clientPath()), "old client") << afterRetry;
        EXPECT_FALSE(fs::exists(job->paths().tempPath)) << afterRetry;
        EXPECT_TRUE(started.empty()) << afterRetry;
    }
}

// While the Retry box stands the download may be changed or replaced; only the file checked, as it was
// checked, is ever put in place.
TEST_F(UpdateJobTest, AfterRetryTheFileIsCheckedAgainAndMustBeTheOneChecked) {
    struct Case {
        const char* what;
        std::function<void(const std::string& download)> meddle;
        std::string message;
    };
    const Case cases[] = {
        {"changed in place",
         [](const std::string& download) {
             // Opened without truncating, so one byte is overwritten and the file keeps its
             // identity and its length. Only reading the contents again can reveal the change.
             const int fd = ::open(download.c_str(), O_WRONLY);
             ASSERT_EQ(::pwrite(fd, "X", 1, 0), 1);
             ::close(fd);
         },
         "更新失败!下载的文件已损坏，请稍后重试。"},
        {"replaced by another file",
         [this](const std::string& download) {
             // Moved aside and not deleted: the checked file goes on existing, so the file system
             // cannot give its inode number to the new one and make the two look alike.
             fs::rename(download, download + ".moved");
             writeFile(download, content); // the same bytes, but not the file checked
         },
         "更新失败!下载的文件在校验之后被换掉了，新版本没有启动。"},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        started.clear();
        lockClient();
        FileServer server(content);
        auto job = makeJob(server);
        dialogs.setNextAnswer(true, [&] {
            c.meddle(job->paths().tempPath);
            // The path is left empty this time, so a client found there after finish could only be
            // the download wrongly put in place.
            fs::remove_all(clientPath());
        });
        ASSERT_TRUE(job->prepare());
        ASSERT_TRUE(job->begin());
        finish(*job);
        EXPECT_EQ(dialogs.retryQuestions().size(), 1u) << c.what;
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_FALSE(fs::exists(clientPath())) << c.what;
        EXPECT_TRUE(started.empty()) << c.what;
    }
}

} // namespace
} // namespace updater
