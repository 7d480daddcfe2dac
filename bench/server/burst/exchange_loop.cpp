/*
 * Carries many HTTP exchanges at once over non-blocking sockets and one epoll set. A request
 * enters through start(), which opens a connection or queues the request while maxOpen_ are open;
 * onEvent() then drives the sending and the reading, and finish() closes the socket, puts the
 * result in ready_ and opens the next queued request. Each round of run() takes socket events,
 * then due timers, then hands the ready answers to their owners. byFd_ owns the open exchanges by
 * descriptor, while deadlines and wake-ups share one timer queue whose outdated entries are told
 * apart by a generation number.
 */
#include "bench/server/burst/exchange_loop.h"

#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace burst {
namespace {

constexpr size_t kReadBytes = 16 * 1024;
// Connections beyond this many stay ready in the kernel and come with the next epoll_wait().
constexpr int kEventsPerWait = 512;
// An answer this large is not one of the protocol's.
constexpr size_t kMostAnswerBytes = 1024 * 1024;

// Lets a timer tell the exchange it was set for from a later one on the same descriptor number,
// which the kernel hands out again after close().
uint32_t nextGeneration() {
    static uint32_t generation = 0;
    return ++generation;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The Content-Length of an answer's headers, or nothing.
std::optional<size_t> contentLength(std::string_view headers) {
    // Starting at the first line break skips the status line. The caller cuts the headers before
    // the blank line, so the last header has no line break: `end` is then npos and substr() takes
    // the rest.
    size_t at = headers.find("\r\n");
    while (at != std::string_view::npos && at + 2 < headers.size()) {
        const size_t end = headers.find("\r\n", at + 2);
        const std::string_view line = headers.substr(at + 2, end - at - 2);
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos && equalsIgnoringCase(line.substr(0, colon), "content-length")) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') {
                value.remove_prefix(1);
            }
            size_t length = 0;
            const auto read = std::from_chars(value.data(), value.data() + value.size(), length);
            // An unreadable or overflowing number gives nothing, and the answer is then read until
            // the server closes, as if no length had come.
            return read.ec == std::errc() ? std::optional<size_t>(length) : std::nullopt;
        }
        at = end;
    }
    return std::nullopt;
}

} // namespace

// One open connection, living from open() to finish(). finish() deletes it, so no caller may touch
// it afterwards. `received` gathers headers and body together.
struct ExchangeLoop::Exchange {
    ExchangeOwner* owner = nullptr;
    std::string request;
    size_t sent = 0;
    std::string received;
    bool connected = false;
    uint32_t generation = 0;
};

std::optional<Endpoint> parseHttpUrl(std::string_view url) {
    constexpr std::string_view kScheme = "http://";
    if (!url.starts_with(kScheme)) {
        return std::nullopt;
    }
    url.remove_prefix(kScheme.size());
    const size_t slash = url.find('/');
    const std::string_view authority = url.substr(0, slash);
    const size_t colon = authority.rfind(':');
    Endpoint endpoint;
    endpoint.port = 80;
    if (colon != std::string_view::npos) {
        const auto port = authority.substr(colon + 1);
        // The port is read into 16 bits, so 70000 is out of range and the whole address is
        // refused.
        if (std::from_chars(port.data(), port.data() + port.size(), endpoint.port).ec != std::errc()) {
            return std::nullopt;
        }
    }
    const auto address = parseAddress(std::string(authority.substr(0, colon)));
    if (!address) {
        return std::nullopt;
    }
    endpoint.address = *address;
    endpoint.hostHeader = std::string(authority);
    endpoint.path = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
    return endpoint;
}

std::optional<uint32_t> parseAddress(const std::string& text) {
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) {
        return std::nullopt;
    }
    return ntohl(address.s_addr);
}

std::string addressText(uint32_t address) {
    in_addr raw{htonl(address)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &raw, text, sizeof text);
    return text;
}

const char* failureName(Failure failure) {
    switch (failure) {
    case Failure::None:
        return "none";
    case Failure::Refused:
        return "refused";
    case Failure::TimedOut:
        return "time-out";
    case Failure::Reset:
        return "reset";
    case Failure::Status:
        return "HTTP status";
    case Failure::Errcode:
        return "errcode";
    case Failure::BadAnswer:
        return "bad answer";
    case Failure::Local:
        return "local";
    }
    return "?";
}

ExchangeLoop::ExchangeLoop(Timeouts timeouts, size_t maxOpen)
    : timeouts_(timeouts), maxOpen_(maxOpen), epoll_(epoll_create1(EPOLL_CLOEXEC)) {}

// Exchanges still open are dropped without an answer to their owners.
ExchangeLoop::~ExchangeLoop() {
    for (size_t fd = 0; fd < byFd_.size(); ++fd) {
        if (byFd_[fd] != nullptr) {
            close(static_cast<int>(fd));
            delete byFd_[fd];
        }
    }
    close(epoll_);
}

int64_t ExchangeLoop::nowUnixMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

// Held-back requests are opened in the order they came. Their deadlines are set in open(), so time
// spent in the queue does not count against them.
void ExchangeLoop::start(ExchangeOwner& owner, uint32_t sourceAddress, const Endpoint& target,
                         std::string request) {
    Pending pending{&owner, sourceAddress, target, std::move(request)};
    if (open_ >= maxOpen_) {
        ++heldBack_;
        waiting_.push_back(std::move(pending));
        return;
    }
    open(std::move(pending));
}

void ExchangeLoop::open(Pending pending) {
    // A failure goes through ready_ and not straight to the owner, who may still be inside the
    // onAnswer() or onWake() that called start(). open_ has not been raised yet, so there is
    // nothing to undo.
    const auto fail = [&](Failure failure) { ready_.emplace_back(pending.owner, Answer{failure}); };
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return fail(Failure::Local);
    }
    // The port is chosen at connect time for the whole address pair, so that many sources share the
    // port range instead of each bind taking a port of its own.
    const int one = 1;
    setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(pending.source);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(pending.target.port);
    target.sin_addr.s_addr = htonl(pending.target.address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
        close(fd);
        return fail(Failure::Local);
    }
    // EINPROGRESS is the usual case: the outcome comes later as an event and is read in onEvent().
    // For other errors errno is read before close(), which could overwrite it.
    if (connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0 && errno != EINPROGRESS) {
        const Failure failure = errno == ECONNREFUSED ? Failure::Refused : Failure::Local;
        close(fd);
        return fail(failure);
    }
    // The table does not shrink, so the fd kept in an old timer stays a valid index. On an empty
    // table, fd 5 makes 1029 slots.
    if (static_cast<size_t>(fd) >= byFd_.size()) {
        byFd_.resize(static_cast<size_t>(fd) + 1024, nullptr);
    }
    auto* exchange = new Exchange{pending.owner, std::move(pending.request), 0, {}, false, nextGeneration()};
    byFd_[static_cast<size_t>(fd)] = exchange;
    ++open_;
    // Edge-triggered for both directions: one registration for the connection's whole life.
    epoll_event event{};
    event.events = EPOLLOUT | EPOLLIN | EPOLLRDHUP | EPOLLET;
    event.data.fd = fd;
    // Adding the socket after connect() loses no event, because epoll also reports a state that
    // already holds when the socket is added.
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    const int64_t now = nowUnixMs();
    // Both timers stay queued after the exchange ends and are dropped by runTimers() when they
    // come up. With the default time-outs, an exchange opened at 100000 has entries at 105000 and
    // 115000.
    timers_.push(Timer{now + timeouts_.connectMs, nullptr, fd, exchange->generation, true});
    timers_.push(Timer{now + timeouts_.totalMs, nullptr, fd, exchange->generation, false});
}

void ExchangeLoop::finish(int fd, Answer answer) {
    Exchange* exchange = byFd_[static_cast<size_t>(fd)];
    // The slot is cleared and open_ lowered before the next request is opened, since its socket
    // may get the very descriptor number closed here.
    byFd_[static_cast<size_t>(fd)] = nullptr;
    close(fd); // also takes it out of the epoll set
    --open_;
    ready_.emplace_back(exchange->owner, std::move(answer));
    delete exchange;
    if (!waiting_.empty()) {
        Pending next = std::move(waiting_.front());
        waiting_.pop_front();
        open(std::move(next));
    }
}

void ExchangeLoop::onEvent(int fd, uint32_t events) {
    Exchange* exchange = static_cast<size_t>(fd) < byFd_.size() ? byFd_[static_cast<size_t>(fd)] : nullptr;
    if (exchange == nullptr) {
        return;
    }
    if (!exchange->connected) {
        int error = 0;
        socklen_t length = sizeof error;
        // The first event says that the connection attempt is over, not how it went; SO_ERROR
        // holds the result. Errors other than a refusal count as Reset.
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            return finish(fd, Answer{error == ECONNREFUSED ? Failure::Refused : Failure::Reset});
        }
        exchange->connected = true;
    }
    // After a false the exchange may already be deleted, so it must not be used again here.
    if (exchange->sent < exchange->request.size() && !onWritable(*exchange, fd)) {
        return;
    }
    if ((events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0) {
        onReadable(*exchange, fd);
    }
}

// False when the exchange has ended or the request is not sent whole yet.
bool ExchangeLoop::onWritable(Exchange& exchange, int fd) {
    while (exchange.sent < exchange.request.size()) {
        const ssize_t count = send(fd, exchange.request.data() + exchange.sent,
                                   exchange.request.size() - exchange.sent, MSG_NOSIGNAL);
        if (count < 0) {
            // EAGAIN means the socket's buffer is full: `sent` keeps the place and the next
            // EPOLLOUT goes on from there.
            if (errno != EAGAIN) {
                finish(fd, Answer{Failure::Reset});
            }
            return false;
        }
        exchange.sent += static_cast<size_t>(count);
    }
    return true;
}

void ExchangeLoop::onReadable(Exchange& exchange, int fd) {
    char buffer[kReadBytes];
    // Edge-triggered events are not repeated for bytes left unread, so reading goes on until
    // EAGAIN or the close. Only then is the answer checked for being whole, not after each piece.
    for (;;) {
        const ssize_t count = recv(fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EAGAIN) {
            Answer answer;
            if (answerIsWhole(exchange, false, answer)) {
                finish(fd, std::move(answer));
            }
            return;
        }
        if (count <= 0) {
            // Closed by the server: what came is the whole answer, if it is one.
            Answer answer;
            // A read error is a Reset even when the bytes received so far would make a whole
            // answer.
            const bool whole = count == 0 && answerIsWhole(exchange, true, answer);
            return finish(fd, whole ? std::move(answer) : Answer{Failure::Reset});
        }
        exchange.received.append(buffer, static_cast<size_t>(count));
        // Headers count towards the limit too; exactly 1048576 bytes still pass.
        if (exchange.received.size() > kMostAnswerBytes) {
            return finish(fd, Answer{Failure::BadAnswer});
        }
    }
}

// True when the answer's headers and all the body they announce have come (or, without a length, the
// server has closed the connection); fills `answer` then.
bool ExchangeLoop::answerIsWhole(const Exchange& exchange, bool closed, Answer& answer) {
    const std::string& received = exchange.received;
    const size_t headersEnd = received.find("\r\n\r\n");
    // In "HTTP/1.1 200" the status starts at offset 9 and ends at the 12th byte, so a shorter text
    // has no full status to read.
    if (headersEnd == std::string::npos || !received.starts_with("HTTP/1.") || received.size() < 12) {
        return false;
    }
    answer.status = std::atoi(received.c_str() + 9);
    answer.body = received.substr(headersEnd + 4);
    const auto length = contentLength(std::string_view(received).substr(0, headersEnd));
    // With an announced length of 10, a body of 7 bytes is not whole even after the close, which
    // onReadable() then reports as Reset.
    if (length ? answer.body.size() < *length : !closed) {
        return false;
    }
    // Bytes past the announced length are cut off: 12 received for a length of 10 leave 10.
    if (length) {
        answer.body.resize(*length);
    }
    // Counted once per exchange, because both calls in onReadable() finish the exchange when this
    // returns true.
    countAnswer(nowUnixMs());
    if (answer.status != 200) {
        answer.failure = Failure::Status;
    }
    return true;
}

void ExchangeLoop::countAnswer(int64_t nowMs) {
    const int64_t second = nowMs / 1000;
    // A second without answers gets no entry, so neighbouring entries may lie more than a second
    // apart.
    if (answersPerSecond_.empty() || answersPerSecond_.back().first != second) {
        answersPerSecond_.emplace_back(second, 0);
    }
    ++answersPerSecond_.back().second;
}

void ExchangeLoop::wakeAt(ExchangeOwner& owner, int64_t unixMs) {
    // Raising the owner's generation outdates its earlier wake-up without searching the queue: if
    // the old entry holds 4 and the owner now holds 5, runTimers() drops the old one. The queue
    // keeps a plain pointer, so the owner must live until its entries have come up.
    timers_.push(Timer{unixMs, &owner, -1, ++owner.wakeGeneration_, false});
}

void ExchangeLoop::runTimers(int64_t nowMs) {
    while (!timers_.empty() && timers_.top().atMs <= nowMs) {
        // The timer is copied and popped before the callback, because onWake() may push new
        // timers.
        const Timer timer = timers_.top();
        timers_.pop();
        if (timer.owner != nullptr) {
            if (timer.generation == timer.owner->wakeGeneration_) {
                timer.owner->onWake();
            }
            continue;
        }
        Exchange* exchange = byFd_[static_cast<size_t>(timer.fd)];
        // The connect deadline passes harmlessly once connected; the whole one never does.
        if (exchange != nullptr && exchange->generation == timer.generation &&
            !(timer.connectDeadline && exchange->connected)) {
            finish(timer.fd, Answer{Failure::TimedOut});
        }
    }
}

void ExchangeLoop::deliverReady() {
    while (!ready_.empty()) {
        auto [owner, answer] = std::move(ready_.front());
        // Popped before the callback, since onAnswer() may call start(), and a start that fails at
        // once adds to ready_; this same loop then delivers it.
        ready_.pop_front();
        owner->onAnswer(std::move(answer));
    }
}

void ExchangeLoop::run(const std::function<bool()>& done, int64_t limitUnixMs) {
    epoll_event events[kEventsPerWait];
    while (!done()) {
        int64_t now = nowUnixMs();
        if (now >= limitUnixMs) {
            return;
        }
        int64_t waitMs = limitUnixMs - now;
        if (!timers_.empty()) {
            waitMs = std::min(waitMs, std::max<int64_t>(0, timers_.top().atMs - now));
        }
        // Failures queued by a start() made before run() would otherwise wait for the next event
        // or timer.
        if (!ready_.empty()) {
            waitMs = 0;
        }
        const int count = epoll_wait(epoll_, events, kEventsPerWait, static_cast<int>(waitMs));
        // When epoll_wait() fails, count is -1 and the loop body is skipped, but timers and ready
        // answers still get their turn.
        for (int i = 0; i < count; ++i) {
            onEvent(events[i].data.fd, events[i].events);
        }
        // Timers run after the events, so an answer read in this round is finished before its
        // deadline is checked.
        runTimers(nowUnixMs());
        deliverReady();
    }
}

} // namespace burst
