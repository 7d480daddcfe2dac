// The updater's job without its window: its phases, and what it tells the user, against a real file
// server and real files; starting the new client is recorded instead of done.
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"
#include "tests/updater/file_server.h"
#include "text/digest.h"
#include "ui/dialogs.h"
#include "updater/update_job.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace updater {
namespace {

using testsupport::FileServer;
using testsupport::readFile;

class UpdateJobTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::writeFile(clientPath(), "old client"); }

    std::unique_ptr<UpdateJob> makeJob(const FileServer& server) {
        UpdaterArguments arguments{"测试程序",   "1.15",   "1.16",
                                   server.url(), "client", text::sha256Hex(content)};
        return std::make_unique<UpdateJob>(arguments, temp.path().string(), dialogs,
                                           [this](const std::string& path) {
                                               started.push_back(path);
                                               return startSucceeds;
                                           });
    }

    // Runs the transfer to its end and the steps after it.
    void finish(UpdateJob& job) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return job.transferOver(); }));
        const std::optional<int64_t> bytes = job.collectDownload();
        ASSERT_EQ(bytes, static_cast<int64_t>(content.size()));
        EXPECT_EQ(job.phase(), JobPhase::Finishing);
        job.install();
    }

    std::string clientPath() const { return temp.file("client"); }

    const std::string content = std::string(300'000, 'n');
    testsupport::TempDir temp;
    ui::ScriptedDialogs dialogs;
    std::vector<std::string> started;
    bool startSucceeds = true;
};

TEST_F(UpdateJobTest, GoesThroughItsPhasesToTheStartedClient) {
    FileServer server(content, {.bytesPerSecond = 1'000'000});
    auto job = makeJob(server);
    EXPECT_EQ(job->phase(), JobPhase::Created);
    ASSERT_TRUE(job->prepare());
    EXPECT_EQ(job->phase(), JobPhase::Ready);
    EXPECT_EQ(job->totalBytes(), static_cast<int64_t>(content.size()));
    EXPECT_FALSE(job->prepare()); // once only

    ASSERT_TRUE(job->begin());
    EXPECT_EQ(job->phase(), JobPhase::Downloading);
    EXPECT_FALSE(job->begin());
    job->pause();
    EXPECT_EQ(job->phase(), JobPhase::Paused);
    EXPECT_FALSE(job->transferOver()); // a paused transfer is never collected
    job->resume();
    EXPECT_EQ(job->phase(), JobPhase::Downloading);

    finish(*job);
    EXPECT_EQ(job->phase(), JobPhase::Ended);
    EXPECT_EQ(readFile(clientPath()), content);
    EXPECT_EQ(started, std::vector<std::string>{clientPath()});
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(UpdateJobTest, ANewClientThatDoesNotStartIsReported) {
    FileServer server(content);
    auto job = makeJob(server);
    startSucceeds = false;
    ASSERT_TRUE(job->prepare());
    ASSERT_TRUE(job->begin());
    finish(*job);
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
    EXPECT_TRUE(server.rangeHeaders().empty());
    EXPECT_EQ(readFile(clientPath()), "old client");
    EXPECT_TRUE(started.empty());
}

} // namespace
} // namespace updater
