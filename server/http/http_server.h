#pragma once
// The server's HTTP layer: serves a table of routes (http_exchange.h) with bounded memory and time per
// connection. A few threads move the bytes of every connection (epoll), so slow or idle clients cost
// no thread; handlers that may block run on a pool of workers while their connection waits. Limits:
//   - the request line and headers must fit the connection's memory, and be at most maxHeaderCount
//     headers (431 otherwise), and arrive within deadlines.headers of the connection or the last answer;
//   - a request's body must arrive within deadlines.body of its headers, and the client must take an
//     answer within deadlines.answer (a body sent in pieces: each piece), or the connection is closed;
//   - at most connectionsPerAddress connections from one address (refused as they come), connections
//     in all (those beyond wait in the listen queue, of listenBacklog at most);
//   - bodies above maxBodyBytes reach the handler marked too large; far larger ones close the connection;
//   - a body framed in two ways is refused with 400 and its connection closed (request_reading.h);
//   - a connection idle for idleTimeout is closed.
// Requests from a trusted proxy are taken as from the client its X-Forwarded-For names, and the proxy
// is not held to the cap of one address. Range headers are left to the handlers (byte_range.h). What the
// layer does is told to the figures given (http_figures.h).

#include "base/result.h"
#include "net/address_ranges.h"
#include "server/http/http_exchange.h"
#include "server/http/http_figures.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace server {

// How long a connection may take over a part of an exchange before it is closed.
struct HttpDeadlines {
    // From the connection, or the last answer, to the end of a request's headers.
    std::chrono::milliseconds headers{10'000};
    // From the end of the headers to the end of the body.
    std::chrono::milliseconds body{10'000};
    // From the answer's queuing to the client's taking the last of it; for a body sent in pieces, from
    // one piece to the next (a client that takes a piece of 16 KiB within it keeps the download going).
    std::chrono::milliseconds answer{30'000};
};

struct HttpLimits {
    size_t maxBodyBytes = 64 * 1024;
    // Beyond maxBodyBytes this much more is read and dropped, so that the refusal can be read by a
    // client that sends its whole body first; a longer body closes the connection.
    size_t maxDroppedBodyBytes = 1024 * 1024;
    size_t maxHeaderCount = 100;
    // Each connection's buffer for its request line, headers and the answer's head, taken (and cleared)
    // when it is accepted: small enough that a burst of connections costs little.
    size_t connectionMemoryBytes = 16 * 1024;
    unsigned connectionsPerAddress = 128;
    // Within the process's limit of open files, less a reserve for everything else (start() lowers it
    // to fit): a burst of short requests is taken in rather than left to the listen queue.
    unsigned connections = 10000;
    HttpDeadlines deadlines;
    std::chrono::seconds idleTimeout{5};
    unsigned eventThreads = 2;
    unsigned workerThreads = 8;
    // The kernel holds at most net.core.somaxconn of these (4096 on a current Linux unless raised).
    unsigned listenBacklog = 65535;
};

class HttpServer {
public:
    // `notFound` answers requests that no route takes. What the layer does is told to `figures` when
    // given; they outlive the server.
    HttpServer(std::vector<HttpRoute> routes, HttpHandler notFound, HttpLimits limits = {},
               HttpFigures* figures = nullptr, net::AddressRanges trustedProxies = {});
    ~HttpServer(); // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on the host (a name or address; port 0 picks a free one) and serves from then on.
    base::Result<void> start(const std::string& host, int port);
    int port() const;
    // Safe from any thread; holds for connections open already.
    void setDeadlines(const HttpDeadlines& deadlines);
    // Answers nothing more: waiting answers end at once, then every connection is closed.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace server
