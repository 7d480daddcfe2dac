#pragma once
// The two HTTP exchanges with the lottery server, each one synchronous request on the caller's thread
// with nothing kept between calls. Status codes are not examined: whatever body arrives is the result,
// and a request that cannot be completed gives the empty result.

#include "net/transfer_failure.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace net {

struct HttpTimeouts {
    long connectMs = 5000; // until the connection stands
    long totalMs = 15000;  // the whole exchange, connection included
};

// Bodies beyond these sizes are not kept: the exchange counts as failed (empty result).
inline constexpr size_t kMaxPostAnswerBytes = 16 * 1024 * 1024;
inline constexpr size_t kMaxGetBodyBytes = 1024 * 1024;

// POSTs an HTML-form body and returns the answer body, raw. The request carries Host, the seven
// headers the server expects (Accept, Accept-Language, User-Agent, Content-Type, Accept-Encoding,
// Connection, Cache-Control, in that order) and Content-Length, nothing else. Only http and https
// addresses are fetched; https verifies the peer. When the exchange fails, `failure` (if given) says why.
std::string postForm(const std::string& url, std::string_view body, const HttpTimeouts& timeouts = {},
                     TransferFailure* failure = nullptr);

// An HTTP/1.0 GET with the old user agent and "Accept: */*", always fetched from the server (nothing is
// cached). Returns the body up to its first zero byte.
std::string plainGet(const std::string& url, const HttpTimeouts& timeouts = {},
                     TransferFailure* failure = nullptr);

} // namespace net
