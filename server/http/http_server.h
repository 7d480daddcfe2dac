#pragma once
// The server's HTTP layer: serves a table of routes (http_exchange.h) with bounded memory and time per
// connection. A few threads move the bytes of every connection (epoll), so slow or idle clients cost
// no thread; handlers that may block run on a pool of workers while their connection waits. Limits:
//   - the request line and headers must fit the connection's memory, and be at most maxHeaderCount
//     headers (431 otherwise), and arrive within headerDeadline of the connection or the last answer;
//   - at most connectionsPerAddress connections from one address, connections in all;
//   - bodies above maxBodyBytes reach the handler marked too large; far larger ones close the connection;
//   - a connection idle for idleTimeout is closed.
// Range headers are left to the handlers.

#include "server/http/http_exchange.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace server {

struct HttpLimits {
    size_t maxBodyBytes = 64 * 1024;
    // Beyond maxBodyBytes this much more is read and dropped, so that the refusal can be read by a
    // client that sends its whole body first; a longer body closes the connection.
    size_t maxDroppedBodyBytes = 1024 * 1024;
    size_t maxHeaderCount = 100;
    size_t connectionMemoryBytes = 32 * 1024;
    unsigned connectionsPerAddress = 128;
    unsigned connections = 1000; // within the usual limit of 1024 open files
    std::chrono::seconds headerDeadline{10};
    std::chrono::seconds idleTimeout{5};
    unsigned eventThreads = 2;
    unsigned workerThreads = 8;
    unsigned listenBacklog = 1024;
};

class HttpServer {
public:
    // `notFound` answers requests that no route takes.
    HttpServer(std::vector<HttpRoute> routes, HttpHandler notFound, HttpLimits limits = {});
    ~HttpServer(); // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on the host (a name or address; port 0 picks a free one) and serves from then on.
    bool start(const std::string& host, int port, std::string& error);
    int port() const;
    // Answers nothing more: waiting answers end at once, then every connection is closed.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace server
