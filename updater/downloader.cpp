/*
 * Downloads one address into a file on a worker thread that can be paused, resumed and slowed down
 * meanwhile. start() and resume() open the file and pass it to launch(), whose thread repeats
 * requests in transferUntilOver() until one completes, a stop is asked for or a failure ends it.
 * perform() runs one request; onHeader() and onBody() record its course in an Attempt, from which
 * outcomeOf() picks the next step. fileBytes_ counts the good bytes in the file, so it is both the
 * next request's offset and what pause() returns. The worker must be joined before another is
 * launched or multi_ is freed.
 */
#include "updater/downloader.h"

#include "net/curl_easy.h"
#include "text/split.h"
#include "updater/download_answer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace updater {
namespace {

// libcurl's receive buffer: large enough for full speed on a fast link.
constexpr long kReceiveBufferBytes = 256 * 1024;
// With a speed limit the bytes are written in pieces of a twentieth of a second, at least this many.
constexpr int64_t kMinPacedPieceBytes = 1024;
constexpr int kPollIntervalMs = 1000;
constexpr long kStallBytesPerSecond = 1;
constexpr int kFileMode = 0644;

// Timeouts (408), throttling (429) and server errors may pass, so they count as a break and are
// tried again; a 404, say, ends the download at once.
bool isRetryableStatus(long status) {
    return status == 408 || status == 429 || status >= 500;
}

} // namespace

// One request of a worker run, shared with libcurl's callbacks.
struct Downloader::Attempt {
    Downloader* owner = nullptr;
    int64_t offsetBytes = 0; // bytes in the destination when the request went out
    int64_t bodyBytes = 0;   // bytes of this answer written
    CURL* easy = nullptr;
    std::string contentRange;
    // Stays false when an answer brings no body, which tells outcomeOf() that the check is still
    // to be made.
    bool answerChecked = false;
    bool discardBody = false; // an error page: not written
    bool startOver = false;
    int64_t maxBytes = 0; // 0: no cap
    bool writeFailed = false;
    bool tooLong = false; // more bytes arrived than maxBytes allows
    std::string writeError;
};

Downloader::Downloader(const clocks::Clock& clock) : clock_(clock), pacer_(clock, kMinPacedPieceBytes) {
    multi_ = curl_multi_init();
}

Downloader::~Downloader() {
    // The worker uses multi_, so it is joined before the handle is freed.
    release();
    curl_multi_cleanup(multi_);
}

bool Downloader::start(const DownloadParams& params) {
    if (state_ == DownloadState::Running) {
        return false;
    }
    // A worker that ended by itself is still joinable, and assigning a new thread over it would
    // terminate the process.
    stopWorker();
    // Removed first and then created exclusively: a link planted at the path is never written through.
    ::unlink(params.destinationPath.c_str());
    text::FileDescriptor file(::open(params.destinationPath.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
    if (!file.isOpen()) {
        return failToLaunch("无法创建文件：" + params.destinationPath);
    }
    return launch(params, std::move(file), 0);
}

bool Downloader::resume(const DownloadParams& params, const ResumeState& resumeState) {
    // A finished file needs no more bytes, so this succeeds without a request. A paused or failed
    // download goes on below.
    if (state_ == DownloadState::Finished) {
        return true;
    }
    if (state_ == DownloadState::Running) {
        return false;
    }
    stopWorker();
    text::FileDescriptor file(
        ::open(params.destinationPath.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kFileMode));
    if (!file.isOpen()) {
        return failToLaunch("无法打开文件：" + params.destinationPath);
    }
    struct stat info {};
    const int64_t onDisk = ::fstat(file.get(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
    // The smaller of the remembered count and the real size wins: 500 remembered with 300 on disk
    // resumes at 300, and with 800 on disk at 500. A missing file was just created empty and gives
    // 0.
    const int64_t offset = std::clamp<int64_t>(resumeState.writtenBytes, 0, onDisk);
    // Anything past the good bytes (written after the state was taken) is cut off.
    if (::ftruncate(file.get(), offset) != 0 || ::lseek(file.get(), offset, SEEK_SET) != offset) {
        return failToLaunch("无法写入文件：" + params.destinationPath);
    }
    return launch(params, std::move(file), offset);
}

bool Downloader::launch(const DownloadParams& params, text::FileDescriptor file, int64_t offsetBytes) {
    file_ = std::move(file);
    fileBytes_ = offsetBytes;
    recentBytes_ = 0;
    exceededMaxBytes_ = false;
    usedUpAttempts_ = false;
    {
        std::lock_guard lock(failureMutex_);
        failureText_.clear();
    }
    // Set before the thread exists, because a quick worker may store its end state at once and
    // must not have it overwritten by Running.
    state_ = DownloadState::Running;
    // A stop source stays stopped once asked, so each run needs a fresh one.
    stop_ = std::stop_source();
    try {
        // The thread keeps its own copy of params, so the caller's may go away during the
        // download.
        worker_ = std::thread(&Downloader::run, this, params);
    } catch (const std::system_error&) {
        file_.reset();
        return failToLaunch("无法启动下载线程");
    }
    return true;
}

int64_t Downloader::receivedBytes() const {
    return state_ == DownloadState::Running ? fileBytes_.load() : 0;
}

int64_t Downloader::takeRecentBytes() {
    // Reads and clears in one step, so bytes the worker adds at the same moment count towards the
    // next call instead of being lost.
    return recentBytes_.exchange(0);
}

ResumeState Downloader::pause() {
    // Only after the join is the count final; read earlier, it could miss a piece still being
    // written.
    stopWorker();
    return {fileBytes_.load()};
}

void Downloader::setSpeedLimit(int64_t bytesPerSecond) {
    speedLimit_ = std::max<int64_t>(0, bytesPerSecond);
}

void Downloader::release() {
    stopWorker();
}

bool Downloader::isOver() const {
    // Paused is not over: such a download can still be resumed. The state is read once so that
    // both comparisons see the same value.
    const DownloadState now = state_;
    return now == DownloadState::Finished || now == DownloadState::Failed;
}

std::string Downloader::failureText() const {
    std::lock_guard lock(failureMutex_);
    return failureText_;
}

void Downloader::stopWorker() {
    if (!worker_.joinable()) {
        return;
    }
    stop_.request_stop(); // wakes a sleep on the clock
    // Ends a curl_multi_poll() under way, which could otherwise hold up the join for as long as
    // kPollIntervalMs. The stop is requested first, so that the woken loop already sees it.
    curl_multi_wakeup(multi_);
    worker_.join();
}

void Downloader::noteFailure(const std::string& why) {
    std::lock_guard lock(failureMutex_);
    failureText_ = why;
}

bool Downloader::failToLaunch(const std::string& why) {
    // The reason is stored before the state, so whoever sees Failed can already read it.
    noteFailure(why);
    state_ = DownloadState::Failed;
    return false;
}

bool Downloader::truncateTo(int64_t bytes) {
    // The write position moves along with the size; left behind, the next write would leave a gap
    // of zeros.
    if (::ftruncate(file_.get(), bytes) != 0 || ::lseek(file_.get(), bytes, SEEK_SET) != bytes) {
        return false;
    }
    fileBytes_ = bytes;
    return true;
}

void Downloader::run(const DownloadParams& params) {
    pacer_.restart();
    const DownloadState end = transferUntilOver(params);
    file_.reset();
    // Comes last: once the state is no longer Running, the file is closed.
    state_ = end;
}

DownloadState Downloader::transferUntilOver(const DownloadParams& params) {
    int brokenInRow = 0;
    // Counted over the whole run and never reset, unlike brokenInRow, which falls back to 1 after
    // a break that brought bytes. With maxRetriesInRow 3, the fourth break in a row without data
    // ends the download.
    int startOvers = 0;
    for (int attempts = 1;; ++attempts) {
        Attempt attempt;
        attempt.owner = this;
        attempt.offsetBytes = fileBytes_;
        attempt.maxBytes = params.maxBytes;
        const Outcome outcome = perform(params, attempt);
        switch (outcome) {
        case Outcome::Complete:
            return DownloadState::Finished;
        case Outcome::Stopped:
            return DownloadState::Paused;
        case Outcome::Fatal:
            return DownloadState::Failed; // perform named the reason
        case Outcome::StartOver:
            if (++startOvers > params.maxRetriesInRow) {
                noteFailure("服务器不能从断点继续传输");
                return DownloadState::Failed;
            }
            break;
        case Outcome::Broken:
            // Retried from where it stopped, as long as the breaks do not come in a row.
            brokenInRow = attempt.bodyBytes > 0 ? 1 : brokenInRow + 1;
            if (brokenInRow > params.maxRetriesInRow) {
                return DownloadState::Failed;
            }
            break;
        }
        // Caps all requests together, so a server that sends a little and breaks off each time
        // cannot keep the loop going forever.
        if (attempts >= params.maxAttempts) {
            usedUpAttempts_ = true;
            noteFailure("已尝试 " + std::to_string(attempts) + " 次，不再重试");
            return DownloadState::Failed;
        }
        // With the file emptied, the next request has offset 0 and asks for no range.
        if (outcome == Outcome::StartOver && !truncateTo(0)) {
            noteFailure("无法写入下载文件");
            return DownloadState::Failed;
        }
        if (outcome == Outcome::Broken && !waitStoppable(params.retryDelayMs)) {
            return DownloadState::Paused;
        }
    }
}

Downloader::Outcome Downloader::perform(const DownloadParams& params, Attempt& attempt) {
    net::CurlEasy request;
    if (request.handle == nullptr || multi_ == nullptr) {
        noteFailure("无法创建下载请求");
        return Outcome::Fatal;
    }
    CURL* easy = request.handle;
    attempt.easy = easy;
    net::restrictToWeb(easy);
    curl_easy_setopt(easy, CURLOPT_URL, params.url.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, params.connectTimeoutMs);
    // Together with the next option this ends a transfer that stays below one byte a second for
    // stallTimeoutS seconds; it then counts as a break and is retried.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, params.stallTimeoutS);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)");
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Downloader::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &attempt);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Downloader::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &attempt);
    const std::string range = std::to_string(attempt.offsetBytes) + "-";
    if (attempt.offsetBytes > 0) {
        curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
    }

    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        noteFailure("无法创建下载请求");
        return Outcome::Fatal;
    }
    int running = 1;
    CURLcode result = CURLE_OK;
    CURLMcode multiResult = CURLM_OK;
    while (running > 0 && !stopRequested() && multiResult == CURLM_OK) {
        multiResult = curl_multi_perform(multi_, &running);
        if (multiResult == CURLM_OK && running > 0 && !stopRequested()) {
            multiResult = curl_multi_poll(multi_, nullptr, 0, kPollIntervalMs, nullptr);
        }
    }
    int queued = 0;
    // Read before the handle is removed, since removal discards its message.
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            result = message->data.result;
        }
    }
    curl_multi_remove_handle(multi_, easy);
    if (multiResult != CURLM_OK) {
        noteFailure(std::string("下载中断：") + curl_multi_strerror(multiResult));
        return Outcome::Broken;
    }
    if (running > 0) {
        return Outcome::Stopped; // left before the answer was complete
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return outcomeOf(attempt, result, status);
}

Downloader::Outcome Downloader::outcomeOf(Attempt& attempt, int curlResult, long status) {
    // These three flags are tested before curlResult, because onBody() reports each of them to
    // libcurl as the same write error, which would otherwise look like a broken connection and be
    // retried.
    if (attempt.tooLong) {
        exceededMaxBytes_ = true;
        noteFailure("下载的文件超过预期的 " + std::to_string(attempt.maxBytes) + " 字节");
        return Outcome::Fatal;
    }
    if (attempt.writeFailed) {
        noteFailure("写入下载文件失败：" + attempt.writeError);
        return Outcome::Fatal;
    }
    if (attempt.startOver) {
        return Outcome::StartOver;
    }
    // A transfer that completed despite the stop goes on to be judged by its status, so a finished
    // file is not reported as paused.
    if (stopRequested() && curlResult != CURLE_OK) {
        return Outcome::Stopped;
    }
    const auto result = static_cast<CURLcode>(curlResult);
    if (result != CURLE_OK) {
        noteFailure(std::string("下载中断：") + curl_easy_strerror(result));
        const bool hopeless = result == CURLE_UNSUPPORTED_PROTOCOL || result == CURLE_URL_MALFORMAT ||
                              result == CURLE_TOO_MANY_REDIRECTS;
        return hopeless ? Outcome::Fatal : Outcome::Broken;
    }
    if (status == 200 || status == 206) {
        // An empty answer never reached onBody: check it here.
        if (!attempt.answerChecked && !acceptAnswer(attempt)) {
            return Outcome::StartOver;
        }
        return attempt.writeFailed ? Outcome::Fatal : Outcome::Complete;
    }
    // The range begins at or past the end of the server's file: with 200 bytes written of a
    // 200-byte file, "200-" asks for nothing. What is on disk cannot be continued, so it is
    // fetched anew.
    if (status == 416) {
        return Outcome::StartOver;
    }
    noteFailure("服务器回应 HTTP " + std::to_string(status));
    return isRetryableStatus(status) ? Outcome::Broken : Outcome::Fatal;
}

size_t Downloader::onHeader(char* data, size_t size, size_t count, void* user) {
    auto* attempt = static_cast<Attempt*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        attempt->contentRange.clear(); // a new answer, after a redirect
    } else if (line.size() > 14 && text::startsWithIgnoringAsciiCase(line, "content-range:")) {
        // Cuts off the 14 characters of "content-range:" and keeps the rest as it came, leading
        // space and line end included, which is the form classifyAnswer() takes.
        attempt->contentRange = std::string(line.substr(14));
    }
    return size * count;
}

// Decides, at the first byte of the answer, whether its body continues the destination.
bool Downloader::acceptAnswer(Attempt& attempt) {
    attempt.answerChecked = true;
    long status = 0;
    curl_easy_getinfo(attempt.easy, CURLINFO_RESPONSE_CODE, &status);
    switch (classifyAnswer(status, attempt.contentRange, attempt.offsetBytes)) {
    case AnswerUse::WholeFile:
        // The server ignored the range and sends everything from byte 0, so the old bytes must go
        // first or the file would hold them twice.
        if (attempt.offsetBytes > 0 && !truncateTo(0)) {
            attempt.writeFailed = true;
            attempt.writeError = std::strerror(errno);
            // True although it failed: false is kept for starting over, and the callers look at
            // writeFailed next.
            return true;
        }
        attempt.offsetBytes = 0;
        return true;
    case AnswerUse::Continue:
        return true;
    case AnswerUse::StartOver:
        attempt.startOver = true;
        return false;
    case AnswerUse::ErrorPage:
        attempt.discardBody = true;
        return true;
    }
    return true;
}

size_t Downloader::onBody(char* data, size_t size, size_t count, void* user) {
    auto* attempt = static_cast<Attempt*>(user);
    Downloader& self = *attempt->owner;
    const size_t length = size * count;
    if (!attempt->answerChecked && !self.acceptAnswer(*attempt)) {
        return 0; // CURLE_WRITE_ERROR; startOver tells the reason
    }
    if (attempt->writeFailed) {
        return 0;
    }
    if (attempt->discardBody) {
        return length;
    }
    // Tested after acceptAnswer(), which may have emptied the file. With a cap of 1000 and 900
    // bytes written, 100 more pass and 101 are refused whole.
    if (attempt->maxBytes > 0 && self.fileBytes_ + static_cast<int64_t>(length) > attempt->maxBytes) {
        attempt->tooLong = true;
        return 0; // CURLE_WRITE_ERROR; the file never grows past the cap
    }
    if (!self.writePaced(data, length)) {
        // writePaced() also returns false for a stop, where errno means nothing, so that case is
        // not recorded as a write failure.
        if (!self.stopRequested()) {
            attempt->writeFailed = true;
            attempt->writeError = std::strerror(errno);
        }
        return 0;
    }
    attempt->bodyBytes += static_cast<int64_t>(length);
    return self.stopRequested() ? 0 : length;
}

// Writes in pieces that keep to the speed limit; false when a stop was asked for or the write failed.
bool Downloader::writePaced(const char* data, size_t length) {
    while (length > 0) {
        // Taken anew for each piece, so a changed limit acts within a block. Waiting here keeps
        // libcurl from reading on, which in turn slows the sender.
        pacer_.setLimit(speedLimit_);
        if (const int64_t waitMs = pacer_.waitMs(); waitMs > 0) {
            if (!waitStoppable(waitMs)) {
                return false;
            }
            continue; // the limit may have changed meanwhile
        }
        const auto piece = static_cast<size_t>(pacer_.pieceBytes(static_cast<int64_t>(length)));
        if (stopRequested() || !text::writeAll(file_.get(), std::string_view(data, piece))) {
            return false;
        }
        // Counted only after the write succeeded, so a resume never skips bytes that are not in
        // the file.
        fileBytes_ += static_cast<int64_t>(piece);
        recentBytes_ += static_cast<int64_t>(piece);
        pacer_.sent(static_cast<int64_t>(piece));
        data += piece;
        length -= piece;
    }
    return true;
}

bool Downloader::waitStoppable(int64_t waitMs) {
    // The stop is checked again because it may arrive just as the sleep runs out.
    return clock_.sleepMs(waitMs, stop_.get_token()) && !stopRequested();
}

} // namespace updater
