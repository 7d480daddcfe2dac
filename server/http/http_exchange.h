#pragma once
// The server's HTTP exchanges in its own terms, free of the HTTP library: a request as the handlers read
// it, the answer they fill in, and the table of routes. A route is one handler; the HTTP layer
// (http_server.h) reads requests, enforces the limits and sends the answers.
//
// Handlers run on the thread that moves the connection's bytes, and must answer from memory there. A
// handler whose answer needs what may block (a database, a forecast) hands that work on with
// HttpResponse::continueOnWorker, and the layer runs it on a worker while the connection waits; onWorker()
// makes a handler that always does.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;        // "GET", "HEAD", "POST"
    std::string path;          // percent-decoded, without the query
    HttpFields query;          // the query's parameters, decoded, in order
    HttpFields headers;        // as received
    std::string body;          // at most the layer's body limit
    bool bodyTooLarge = false; // the body went beyond the limit; `body` holds its start only
    // The client's IP address as text: the peer's, or the client's that a trusted proxy passed on
    // (http_server.h).
    std::string peerAddress;

    // The first header of the name (case-insensitive), or nothing.
    std::optional<std::string> header(std::string_view name) const;
    // The first query parameter of the name, or nothing.
    std::optional<std::string> queryValue(std::string_view name) const;
};

// One piece of a body sent in pieces.
struct BodyPiece {
    enum class Kind { Bytes, Wait, End, Fail };
    Kind kind = Kind::End;
    size_t bytes = 0;   // Bytes: how many were written into the buffer
    int64_t waitMs = 0; // Wait: ask again after this long (the connection is left alone meanwhile)
};

// Writes the body's bytes from `offset` into `buffer` (at most `capacity`).
using BodyReader = std::function<BodyPiece(uint64_t offset, char* buffer, size_t capacity)>;

struct HttpResponse {
    int status = 200;
    std::string contentType;
    HttpFields headers;
    std::string body;
    // A body given in pieces instead of `body`: its length and the reader of its bytes.
    std::optional<uint64_t> streamedBytes;
    BodyReader reader;
    int64_t holdBackMs = 0;       // the answer leaves this long after it was made
    bool closeUnanswered = false; // close the connection and send nothing
    // The rest of the answer, when it needs what may block: the layer runs it on a worker, on this same
    // request and response, while the connection waits.
    std::function<void(const HttpRequest&, HttpResponse&)> continueOnWorker;

    void setContent(std::string content, std::string type) {
        body = std::move(content);
        contentType = std::move(type);
    }
    void streamContent(uint64_t lengthBytes, std::string type, BodyReader bodyReader) {
        streamedBytes = lengthBytes;
        contentType = std::move(type);
        reader = std::move(bodyReader);
    }
};

using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

// A handler that runs all of `mayBlock` on a worker.
HttpHandler onWorker(HttpHandler mayBlock);

struct HttpRoute {
    std::string method; // "GET" also answers HEAD
    std::string path;   // the whole path, or its start when `isPrefix`
    bool isPrefix = false;
    HttpHandler handler;
};

// The route for exactly this method and path, and the one for every path that starts with `prefix`.
HttpRoute exactRoute(std::string method, std::string_view path, HttpHandler handler);
HttpRoute prefixRoute(std::string method, std::string_view prefix, HttpHandler handler);

// Whether an If-None-Match header (a list of entity tags, or "*") names the answer's entity tag, by the
// weak comparison that header asks for: the client's copy is current and a 304 serves.
bool entityTagMatches(std::string_view ifNoneMatch, std::string_view entityTag);

// The route for a method and path: exact paths before prefixes; null when none fits.
const HttpRoute* findRoute(const std::vector<HttpRoute>& routes, std::string_view method,
                           std::string_view path);

} // namespace server
