#pragma once
// The server's HTTP exchanges in its own terms, free of the HTTP library: a request as the handlers read
// it, the answer they fill in, and the table of routes. A route is one handler; the HTTP layer
// (http_server.h) reads requests, enforces the limits and sends the answers.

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
    int64_t delayMs = 0;        // the answer leaves this long after it was made
    bool cutConnection = false; // close the connection without an answer
    // Set by a quick handler that finds the answer needs what may block after all (the store): the
    // layer runs it on a worker, on this same response, while the connection waits.
    std::function<void(HttpResponse&)> continueOnWorker;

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

// Quick handlers answer from memory on the thread that moves the connection's bytes; the others may
// block (a database, a forecast) and run on a worker while the connection waits.
enum class HandlerWork { Quick, MayBlock };

struct HttpRoute {
    std::string method; // "GET" also answers HEAD
    std::string path;   // the whole path, or its start when `isPrefix`
    bool isPrefix = false;
    HandlerWork work = HandlerWork::MayBlock;
    HttpHandler handler;
};

// Whether an If-None-Match header (a list of entity tags, or "*") names the answer's entity tag, by the
// weak comparison that header asks for: the client's copy is current and a 304 serves.
bool entityTagMatches(std::string_view ifNoneMatch, std::string_view entityTag);

// The route for a method and path: exact paths before prefixes; null when none fits.
const HttpRoute* findRoute(const std::vector<HttpRoute>& routes, std::string_view method,
                           std::string_view path);

} // namespace server
