#pragma once
// A tiny HTTP server on a loopback port for the transport tests: it records every request byte for byte
// and answers each with whatever the test's handler returns.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

class RawHttpServer {
public:
    // The handler gets the whole request (head and body) and returns the whole response; nullopt keeps
    // the connection open without answering until the server stops; an empty text closes it at once.
    using Handler = std::function<std::optional<std::string>(const std::string& request)>;

    explicit RawHttpServer(Handler handler);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const;
    std::vector<std::string> requests() const;

    // A complete HTTP/1.1 response with Content-Length and Connection: close.
    static std::string response(int status, const std::string& body,
                                const std::string& contentType = "text/plain; charset=utf-8");

private:
    void serve();
    std::optional<std::string> readRequest(int connection) const;

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A loopback port on which nothing listens.
int closedPort();

} // namespace nettest
