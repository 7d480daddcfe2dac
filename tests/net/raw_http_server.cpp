/*
 * A small HTTP server for tests, on a loopback port chosen by the system. One thread accepts
 * connections one after another, reads a whole request, records it, and sends whatever the test's
 * handler returns, byte for byte. Every wait polls in short steps and looks at the stop flag, so
 * the destructor can end the thread even while a client keeps a connection open.
 */
#include "tests/net/raw_http_server.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {
namespace {

// Limits how long a wait can overlook the stop flag, and so how long the destructor is held up.
constexpr int kPollStepMs = 20;

// Binding to port 0 lets the system pick a free port, which getsockname then reads back. The
// caller owns the returned socket and has to close it.
int boundLoopbackSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("bind");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Has no time limit of its own: false means only that the server is stopping. A failed poll is
// simply tried again.
bool waitReadable(int fd, const std::atomic<bool>& stopping) {
    while (!stopping) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, kPollStepMs);
        if (ready > 0) {
            return true;
        }
    }
    return false;
}

// Needs the line break before each header, so that the name matches only at the start of a line.
// Lowering the case keeps the length, so the position found there also fits the original text. No
// such header means no body.
size_t contentLength(const std::string& head) {
    static const std::string kName = "\r\ncontent-length:";
    std::string lower = head;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const size_t at = lower.find(kName);
    return at == std::string::npos ? 0 : std::stoul(head.substr(at + kName.size()));
}

void sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a client that has already gone into an error return; otherwise
        // SIGPIPE would end the whole test program.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

} // namespace

RawHttpServer::RawHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = boundLoopbackSocket(port_);
    ::listen(listener_, 16);
    // Started last, because the thread uses the listener at once. The socket is already listening,
    // so a client may connect as soon as the constructor returns.
    thread_ = std::thread([this] { serve(); });
}

RawHttpServer::~RawHttpServer() {
    // The flag comes first, then the join, then the close: closing earlier would leave the thread
    // polling a descriptor that may already belong to something else.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::string RawHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> RawHttpServer::requests() const {
    // Returns a copy made under the lock, since the server's thread may be appending at the same
    // time.
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string RawHttpServer::response(int status, const std::string& body, const std::string& contentType) {
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::optional<std::string> RawHttpServer::readRequest(int connection) const {
    std::string request;
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    char buffer[4096];
    while (headEnd == std::string::npos || request.size() < wanted) {
        if (!waitReadable(connection, stopping_)) {
            return std::nullopt;
        }
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return std::nullopt;
        }
        request.append(buffer, static_cast<size_t>(n));
        if (headEnd == std::string::npos && (headEnd = request.find("\r\n\r\n")) != std::string::npos) {
            // The full length is known only once the head is complete. With the blank line
            // starting at byte 96 and a content length of 5, 96 + 4 + 5 = 105 bytes are wanted.
            // The + 2 keeps the line break of the last header.
            wanted = headEnd + 4 + contentLength(request.substr(0, headEnd + 2));
        }
    }
    return request;
}

void RawHttpServer::serve() {
    while (waitReadable(listener_, stopping_)) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        if (const auto request = readRequest(connection)) {
            {
                // The lock is released before the handler runs, so a handler may call requests()
                // without blocking itself. Recording comes before the answer, so a client that has
                // its answer finds its request listed.
                std::lock_guard lock(mutex_);
                requests_.push_back(*request);
            }
            const std::optional<std::string> answer = handler_(*request);
            if (answer) {
                sendAll(connection, *answer);
            } else {
                // Hold the connection without a word until the test ends.
                pollfd entry{connection, POLLIN, 0};
                // Ends when the server stops or when the client closes or sends more. Until then
                // no other connection is served.
                while (!stopping_ && ::poll(&entry, 1, kPollStepMs) == 0) {
                }
            }
        }
        ::shutdown(connection, SHUT_RDWR);
        ::close(connection);
    }
}

// The port was free a moment ago and nobody listens on it, so a connection to it is refused.
int closedPort() {
    int port = 0;
    const int fd = boundLoopbackSocket(port);
    ::close(fd);
    return port;
}

} // namespace nettest
