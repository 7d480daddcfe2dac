#include "clock/clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"
#include "tests/updater/file_server.h"
#include "updater/downloader.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace updater {
namespace {

using testsupport::FileServer;
using testsupport::readFile;
using testsupport::ServerFaults;
using testsupport::TempDir;
using testsupport::waitUntil;

// The fixed seed gives the same bytes in every run. Irregular content matters here: a piece that
// is lost, repeated or shifted would go unnoticed in a file of equal bytes.
std::string randomBytes(size_t count) {
    std::mt19937 generator(20170204);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator());
    }
    return bytes;
}

class DownloaderTest : public ::testing::Test {
protected:
    DownloadParams paramsFor(const FileServer& server) {
        DownloadParams params;
        params.url = server.url();
        params.destinationPath = temp.file("download");
        params.retryDelayMs = 1; // the pause itself: ARetryWaitsOnTheClockForItsDelay
        return params;
    }

    // Over means finished or failed, so callers still have to check which of the two it was.
    bool waitUntilOver() {
        return waitUntil([this] { return downloader.isOver(); });
    }

    // Pauses once at least `bytes` are written and checks what a paused downloader tells.
    ResumeState pauseAfter(int64_t bytes) {
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(waitUntil([&] { return downloader.receivedBytes() >= bytes; }));
        const ResumeState state = downloader.pause();
        EXPECT_EQ(downloader.state(), DownloadState::Paused);
        EXPECT_EQ(downloader.receivedBytes(), 0);
        // The state must match the file on disk exactly, as resume asks the server for the bytes
        // from this position on.
        EXPECT_EQ(state.writtenBytes, static_cast<int64_t>(readFile(temp.file("download")).size()));
        return state;
    }

    const std::string content = randomBytes(1'500'000);
    TempDir temp;
    Downloader downloader;
};

TEST_F(DownloaderTest, FetchesTheWholeFile) {
    FileServer server(content);
    ASSERT_TRUE(downloader.start(paramsFor(server)));
    ASSERT_TRUE(waitUntilOver());
    EXPECT_EQ(downloader.state(), DownloadState::Finished);
    // Once over, the received count is back at 0, while the recent bytes stay until taken: the
    // first call hands out all 1,500,000 and the second finds none.
    EXPECT_EQ(downloader.receivedBytes(), 0);
    EXPECT_EQ(downloader.takeRecentBytes(), static_cast<int64_t>(content.size()));
    EXPECT_EQ(downloader.takeRecentBytes(), 0);
    EXPECT_EQ(readFile(temp.file("download")), content);
    // One empty entry stands for a single request without a Range header.
    EXPECT_EQ(server.rangeHeaders(), std::vector<std::string>{""});
}

TEST_F(DownloaderTest, StartReplacesAnOldFile) {
    // The old file is twice as long as the new one, so a tail left behind would show.
    testsupport::writeFile(temp.file("download"), std::string(3'000'000, 'o'));
    FileServer server(content);
    ASSERT_TRUE(downloader.start(paramsFor(server)));
    ASSERT_TRUE(waitUntilOver());
    EXPECT_EQ(readFile(temp.file("download")), content);
}

TEST_F(DownloaderTest, PauseAndResumeMakeOneCorrectFile) {
    FileServer server(content, {.holdAtOffset = 200'000});
    ASSERT_TRUE(downloader.start(paramsFor(server)));
    const ResumeState state = pauseAfter(200'000);
    ASSERT_LT(state.writtenBytes, static_cast<int64_t>(content.size()));
    // Nothing moves while paused: the held answer, let go, finds the connection closed.
    const std::string frozen = readFile(temp.file("download"));
    server.setFaults({});
    ASSERT_TRUE(waitUntil([&] { return server.answersDropped() == 1; }));
    EXPECT_EQ(readFile(temp.file("download")), frozen);

    ASSERT_TRUE(downloader.resume(paramsFor(server), state));
    ASSERT_TRUE(waitUntilOver());
    EXPECT_EQ(downloader.state(), DownloadState::Finished);
    EXPECT_EQ(readFile(temp.file("download")), content);
    const auto ranges = server.rangeHeaders();
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[1], "bytes=" + std::to_string(state.writtenBytes) + "-");
}

// A server that does not continue where the file stopped makes the file start over.
class ResumeAnswerTest : public DownloaderTest, public ::testing::WithParamInterface<ServerFaults> {};

TEST_P(ResumeAnswerTest, AnythingButTheRightRangeStartsOver) {
    FileServer server(content, {.holdAtOffset = 200'000});
    ASSERT_TRUE(downloader.start(paramsFor(server)));
    const ResumeState state = pauseAfter(200'000);
    server.setFaults(GetParam());
    ASSERT_TRUE(downloader.resume(paramsFor(server), state));
    ASSERT_TRUE(waitUntilOver());
    EXPECT_EQ(downloader.state(), DownloadState::Finished) << downloader.failureText();
    EXPECT_EQ(readFile(temp.file("download")), content);
}

INSTANTIATE_TEST_SUITE_P(Answers, ResumeAnswerTest,
                         ::testing::Values(ServerFaults{.ignoreRanges = true},
                                           ServerFaults{.wrongRangeStart = true}),
                         [](const auto& test) {
                             return test.param.ignoreRanges ? "WholeFile" : "WrongStart";
                         });

TEST_F(DownloaderTest, ABrokenConnectionContinuesWhereItStopped) {
    // Two answers break off after 400,000 bytes each, and the third brings the remaining 700,000.
    FileServer server(content, {.cutAfterBytes = 400'000, .cutAnswers = 2});
    ASSERT_TRUE(downloader.start(paramsFor(server)));
    ASSERT_TRUE(waitUntilOver());
    EXPECT_EQ(downloader.state(), DownloadState::Finished) << downloader.failureText();
    EXPECT_EQ(readFile(temp.file("download")), content);
    const auto ranges = server.rangeHeaders();
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0], "");
    EXPECT_EQ(ranges[1], "bytes=400000-");
    EXPECT_EQ(ranges[2], "bytes=800000-");
}

TEST_F(DownloaderTest, GivesUpAfterBreaksInARow) {
    // Nothing comes past byte 300,000, so the retries add no bytes and their breaks count as in a
    // row.
    FileServer server(content, {.stopAtOffset = 300'000});
    DownloadParams params = paramsFor(server);
    params.maxRetriesInRow = 2;
    ASSERT_TRUE(downloader.start(params));
    ASSERT_TRUE(waitUntilOver());
    EXPECT_EQ(downloader.state(), DownloadState::Failed);
    EXPECT_FALSE(downloader.failureText().empty());
    EXPECT_EQ(downloader.receivedBytes(), 0);
    EXPECT_EQ(server.rangeHeaders().size(), 3u); // the first try and two retries
}

// The pause before a retry is a sleep on the downloader's clock: the retry goes once the clock has moved
// on by the delay.
TEST_F(DownloaderTest, ARetryWaitsOnTheClockForItsDelay) {
    clocks::ManualClock clock;
    Downloader onClock(clock);
    FileServer server(content, {.cutAfterBytes = 400'000, .cutAnswers = 1});
    DownloadParams params = paramsFor(server);
    params.retryDelayMs = 1000;
    ASSERT_TRUE(onClock.start(params));
    ASSERT_TRUE(waitUntil([&] { return clock.sleepingThreads() == 1; }));
    clock.advanceMs(999);
    EXPECT_EQ(clock.sleepingThreads(), 1);
    EXPECT_EQ(server.rangeHeaders().size(), 1u);
    clock.advanceMs(1);
    ASSERT_TRUE(waitUntil([&] { return onClock.isOver(); }));
    EXPECT_EQ(onClock.state(), DownloadState::Finished) << onClock.failureText();
    EXPECT_EQ(readFile(temp.file("download")), content);
    EXPECT_EQ(server.rangeHeaders(), (std::vector<std::string>{"", "bytes=400000-"}));
}

TEST_F(DownloaderTest, ATransferMakesAtMostItsAttemptsHoweverEachEnds) {
    // A byte, then the connection closes: every answer brings something, so no break counts as in a row.
    FileServer server(content, {.cutAfterBytes = 1, .cutAnswers = -1});
    DownloadParams params = paramsFor(server);
    // Four answers of one byte each: the limit on attempts ends what the limit on breaks in a row
    // would let run on.
    params.maxAttempts = 4;
    ASSERT_TRUE(downloader.start(params));
    ASSERT_TRUE(waitUntilOver());
    EXPECT_EQ(downloader.state(), DownloadState::Failed);
    EXPECT_TRUE(downloader.usedUpAttempts());
    EXPECT_EQ(server.rangeHeaders().size(), 4u);
    EXPECT_EQ(readFile(temp.file("download")).size(), 4u);

    // A transfer that completes within its attempts has not used them up.
    server.setFaults({.cutAfterBytes = 400'000, .cutAnswers = 2});
    // Two cut answers and a complete one make three attempts of the four allowed. The same
    // downloader is used again, so the earlier mark must be cleared.
    ASSERT_TRUE(downloader.start(params));
    ASSERT_TRUE(waitUntilOver());
    EXPECT_EQ(downloader.state(), DownloadState::Finished) << downloader.failureText();
    EXPECT_FALSE(downloader.usedUpAttempts());
}

TEST_F(DownloaderTest, ErrorStatusesAndDeadServersFail) {
    FileServer server(content, {.status = 404});
    ASSERT_TRUE(downloader.start(paramsFor(server)));
    ASSERT_TRUE(waitUntilOver());
    EXPECT_EQ(downloader.state(), DownloadState::Failed);
    EXPECT_NE(downloader.failureText().find("404"), std::string::npos);
    EXPECT_EQ(server.rangeHeaders().size(), 1u);    // a 404 is not retried
    EXPECT_EQ(readFile(temp.file("download")), ""); // and its page is not written

    DownloadParams nowhere = paramsFor(server);
    {
        // The server lives only inside this block; afterwards its address leads to nobody.
        FileServer gone(content);
        nowhere.url = gone.url();
    }
    ASSERT_TRUE(downloader.start(nowhere));
    ASSERT_TRUE(waitUntilOver());
    EXPECT_EQ(downloader.state(), DownloadState::Failed);

    nowhere.destinationPath = temp.file("missing-dir/download");
    // The file is opened before start returns, so a missing folder is reported at once, without
    // waiting.
    EXPECT_FALSE(downloader.start(nowhere));
    EXPECT_EQ(downloader.state(), DownloadState::Failed);
}

// The limit is kept by the pacer over the downloader's clock (its exact rate: rate_pacer_test.cpp); here
// a clock the test moves shows that the transfer keeps to it and that 0 lifts it.
TEST_F(DownloaderTest, SpeedLimitHoldsTheRateAndZeroLiftsIt) {
    clocks::ManualClock clock;
    Downloader paced(clock);
    FileServer server(content);
    constexpr int64_t kLimit = 100 * 1024;
    constexpr int64_t kPieceBytes = kLimit / 20;
    paced.setSpeedLimit(kLimit);
    ASSERT_TRUE(paced.start(paramsFor(server)));
    // The first piece goes at once and starts the count; nothing more goes until the clock moves.
    ASSERT_TRUE(waitUntil([&] { return paced.receivedBytes() > 0 && clock.sleepingThreads() == 1; }));
    EXPECT_LE(paced.receivedBytes(), kPieceBytes);
    for (const int64_t seconds : {1, 2}) {
        clock.advanceSeconds(1);
        // The seconds' worth has gone, and at most the one piece that began within it besides.
        ASSERT_TRUE(waitUntil([&] { return paced.receivedBytes() > seconds * kLimit; }));
        EXPECT_LE(paced.receivedBytes(), seconds * kLimit + kPieceBytes);
    }
    // A lifted limit counts from the next piece, which the sleeping transfer reaches when the clock
    // moves; a second's worth at the old rate is far less than the rest of the file.
    paced.setSpeedLimit(0);
    clock.advanceSeconds(1);
    ASSERT_TRUE(waitUntil([&] { return paced.isOver(); }, std::chrono::seconds(5)));
    EXPECT_EQ(paced.state(), DownloadState::Finished) << paced.failureText();
    EXPECT_EQ(readFile(temp.file("download")), content);
}

TEST_F(DownloaderTest, AnAnswerLongerThanTheCapFailsWithoutGrowingTheFile) {
    const int64_t cap = static_cast<int64_t>(content.size());
    // The second server announces no length, so there the excess can only be noticed as the bytes
    // arrive.
    for (const ServerFaults& faults : {ServerFaults{.extraBodyBytes = 100'000},
                                       ServerFaults{.extraBodyBytes = 100'000, .noLength = true}}) {
        FileServer server(content, faults);
        DownloadParams params = paramsFor(server);
        params.maxBytes = cap;
        ASSERT_TRUE(downloader.start(params));
        ASSERT_TRUE(waitUntilOver());
        EXPECT_EQ(downloader.state(), DownloadState::Failed) << testing::PrintToString(faults);
        EXPECT_TRUE(downloader.exceededMaxBytes());
        // Only an upper bound: how much was written before the failure does not matter.
        EXPECT_LE(static_cast<int64_t>(readFile(temp.file("download")).size()), cap);
        EXPECT_EQ(server.rangeHeaders().size(), 1u); // not retried
    }
    // Exactly the cap is fine, and a new transfer forgets the old excess.
    FileServer server(content);
    DownloadParams params = paramsFor(server);
    params.maxBytes = cap;
    ASSERT_TRUE(downloader.start(params));
    ASSERT_TRUE(waitUntilOver());
    EXPECT_EQ(downloader.state(), DownloadState::Finished) << downloader.failureText();
    EXPECT_FALSE(downloader.exceededMaxBytes());
    EXPECT_EQ(readFile(temp.file("download")), content);
}

TEST_F(DownloaderTest, NeverWritesThroughALinkAtTheDestination) {
    const std::string precious = temp.file("precious");
    testsupport::writeFile(precious, "keep me");
    const std::string destination = temp.file("download");
    std::filesystem::create_symlink(precious, destination);

    // A fresh start replaces the link by a file of its own.
    FileServer server(content, {.holdAtOffset = 200'000});
    ASSERT_TRUE(downloader.start(paramsFor(server)));
    EXPECT_FALSE(std::filesystem::is_symlink(destination));
    const ResumeState state = pauseAfter(200'000);

    // A link planted while paused makes the resume fail instead of appending to its target.
    std::filesystem::remove(destination);
    std::filesystem::create_symlink(precious, destination);
    EXPECT_FALSE(downloader.resume(paramsFor(server), state));
    EXPECT_EQ(downloader.state(), DownloadState::Failed);
    EXPECT_EQ(readFile(precious), "keep me");
}

TEST_F(DownloaderTest, ReleaseStopsARunningTransfer) {
    FileServer server(content, {.holdAtOffset = 300'000});
    ASSERT_TRUE(downloader.start(paramsFor(server)));
    ASSERT_FALSE(downloader.start(paramsFor(server))); // one at a time
    ASSERT_TRUE(waitUntil([&] { return downloader.receivedBytes() > 0; }));
    downloader.release();
    EXPECT_EQ(downloader.state(), DownloadState::Paused);
    const auto written = readFile(temp.file("download")).size();
    EXPECT_LT(written, content.size());
    EXPECT_EQ(readFile(temp.file("download")), content.substr(0, written));
}

} // namespace
} // namespace updater
