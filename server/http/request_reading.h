#pragma once
// What the HTTP layer reads from a request's headers before any handler sees it: whether the body is
// framed in one way only (a proxy in front must not read one request where we read two), and which
// client the request is from when a trusted proxy passed it on.

#include "net/address_ranges.h"
#include "server/http/http_exchange.h"

#include <string>

namespace server {

// False for a request whose headers could frame its body otherwise than we read it: a header name with
// white space in it ("Transfer-Encoding : chunked"), two Content-Length headers that differ, or a
// Content-Length beside a Transfer-Encoding. Such a request is refused with 400 and its connection closed.
bool hasOneFraming(const HttpFields& headers);

// The client's address: the peer itself, or, when the peer is a trusted proxy, the last address of the
// X-Forwarded-For headers that is not itself a trusted proxy (each proxy appends the address it saw, so
// the ones to the left of it are the client's own word and prove nothing).
std::string clientAddress(const std::string& peer, bool peerTrusted, const HttpFields& headers,
                          const net::AddressRanges& trustedProxies);

} // namespace server
