#pragma once
// A resumable HTTP download into a file, transferring on a thread of its own. The window polls it (every
// 35 ms and every second) and never waits for it; every operation is called from one thread, the caller's.
//
// A paused or broken transfer continues from the bytes already written with a byte-range request; only a
// 206 answer whose Content-Range starts exactly there is appended, a 200 answer replaces what was written,
// and any other answer starts the file over (classifyAnswer). A broken connection is retried a few times
// in a row, with a short pause, before the transfer counts as failed; and however much each attempt
// brings, a transfer makes at most maxAttempts requests, so a server that sends a byte and hangs up
// cannot keep it going for ever. The clock the downloader is given paces the speed limit (a RatePacer)
// and times the pause before each retry: every wait of the transfer is a sleep on that clock.

#include "clock/clock.h"
#include "clock/rate_pacer.h"
#include "text/files.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

typedef void CURLM;

namespace updater {

struct DownloadParams {
    std::string url;             // source address (http or https)
    std::string destinationPath; // file written from its start, or appended to on resume
    int maxRetriesInRow = 3;     // broken connections in a row tolerated before the transfer fails
    int maxAttempts = 10;        // requests of one transfer (start or resume), retries included
    int retryDelayMs = 1000;     // pause before each retry
    long connectTimeoutMs = 10000;
    long stallTimeoutS = 20; // a connection that brings no byte for this long counts as broken
    int64_t maxBytes = 0;    // the transfer fails once the file would grow past this; 0: no cap
};

// What resume needs after a pause: how many bytes of the destination are good.
struct ResumeState {
    int64_t writtenBytes = 0;
};

enum class DownloadState {
    Idle,     // nothing started yet
    Running,  // transferring, or waiting to retry a broken connection
    Paused,   // stopped by pause (or release); can be resumed
    Finished, // the whole answer arrived and is written
    Failed,   // gave up; failureText() says why
};

class Downloader {
public:
    // The clock paces the speed limit and times the retries; it outlives the downloader.
    explicit Downloader(const clocks::Clock& clock = clocks::systemClock());
    ~Downloader(); // releases
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Begins a transfer into a fresh destination (whatever was at the path, a link included, is removed
    // and the file created anew) and returns at once; false when a transfer is still running or the
    // destination cannot be created.
    bool start(const DownloadParams& params);

    // Bytes in the destination while a transfer runs; 0 whenever none runs (not begun, paused, over).
    int64_t receivedBytes() const;

    // Bytes that arrived since the previous call.
    int64_t takeRecentBytes();

    // Stops a running transfer (waiting for its thread) and tells what resume needs.
    ResumeState pause();

    // Continues after the bytes the state names, appending to the same destination (never through a
    // link). A transfer that had already finished stays finished.
    bool resume(const DownloadParams& params, const ResumeState& state);

    // Caps the rate in bytes a second, also while a transfer runs; 0 removes the cap.
    void setSpeedLimit(int64_t bytesPerSecond);
    int64_t speedLimit() const { return speedLimit_.load(); }

    // Stops everything; called once when the program ends (the destructor calls it too).
    void release();

    DownloadState state() const { return state_.load(); }
    bool isOver() const;
    std::string failureText() const;
    // The transfer failed because the answer was longer than the params' maxBytes.
    bool exceededMaxBytes() const { return exceededMaxBytes_.load(); }
    // The transfer failed because it used up the params' maxAttempts.
    bool usedUpAttempts() const { return usedUpAttempts_.load(); }

private:
    struct Attempt;
    enum class Outcome { Complete, Broken, StartOver, Fatal, Stopped };

    bool launch(const DownloadParams& params, text::FileDescriptor file, int64_t offsetBytes);
    void stopWorker();
    void run(const DownloadParams& params);
    DownloadState transferUntilOver(const DownloadParams& params);
    Outcome perform(const DownloadParams& params, Attempt& attempt);
    // What an attempt that has ended comes to.
    Outcome outcomeOf(Attempt& attempt, int curlResult, long status);
    void noteFailure(const std::string& why);
    bool failToLaunch(const std::string& why);
    bool truncateTo(int64_t bytes);

    // Called on the worker thread from libcurl's callbacks.
    static size_t onHeader(char* data, size_t size, size_t count, void* user);
    static size_t onBody(char* data, size_t size, size_t count, void* user);
    bool acceptAnswer(Attempt& attempt);
    bool writePaced(const char* data, size_t length);
    // Sleeps on the clock unless a stop is asked for; false when it was.
    bool waitStoppable(int64_t waitMs);
    bool stopRequested() const { return stop_.stop_requested(); }

    std::atomic<int64_t> fileBytes_{0};
    std::atomic<int64_t> recentBytes_{0};
    std::atomic<int64_t> speedLimit_{0};
    std::atomic<DownloadState> state_{DownloadState::Idle};
    std::atomic<bool> exceededMaxBytes_{false};
    std::atomic<bool> usedUpAttempts_{false};
    std::stop_source stop_; // a fresh one for each worker run
    mutable std::mutex failureMutex_;
    std::string failureText_;

    const clocks::Clock& clock_;
    CURLM* multi_ = nullptr;
    std::thread worker_;
    text::FileDescriptor file_; // the destination; the worker's while it runs
    clocks::RatePacer pacer_;   // the speed limit; the worker's
};

} // namespace updater
