/*
 * Settles two questions about a request from its headers: whether the length of its body is stated
 * in one way only, and which client address to go by. Both answers come from the header list
 * alone, apart from the peer and the proxy ranges passed in, and nothing is kept between calls.
 */
#include "server/http/request_reading.h"

#include "text/split.h"

#include <arpa/inet.h>
#include <optional>
#include <vector>

namespace server {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The address in its usual text form, or nothing for anything else (a name, a port, "unknown", an
// address with more bytes after a NUL, which inet_pton would not see).
std::optional<std::string> plainAddress(std::string_view text) {
    const std::string copy(text::trimBlanks(text));
    if (copy.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    // Sixteen bytes hold an IPv6 address, the larger of the two forms.
    unsigned char bytes[16];
    if (inet_pton(AF_INET, copy.c_str(), bytes) == 1 || inet_pton(AF_INET6, copy.c_str(), bytes) == 1) {
        return copy;
    }
    return std::nullopt;
}

} // namespace

bool hasOneFraming(const HttpFields& headers) {
    std::optional<std::string_view> length;
    bool chunks = false;
    for (const auto& [name, value] : headers) {
        // A name with a blank in it, such as "Content-Length ", would slip past the comparisons
        // below.
        for (char c : name) {
            if (isBlank(c)) {
                return false;
            }
        }
        if (text::equalsIgnoringAsciiCase(name, "Transfer-Encoding")) {
            chunks = true;
        } else if (text::equalsIgnoringAsciiCase(name, "Content-Length")) {
            const std::string_view given = text::trimBlanks(value);
            // Repeated lengths pass when their texts are the same: "5" twice is accepted, "5" and
            // "05" are not.
            if (length && *length != given) {
                return false;
            }
            length = given;
        }
    }
    return !(chunks && length);
}

std::string clientAddress(const std::string& peer, bool peerTrusted, const HttpFields& headers,
                          const net::AddressRanges& trustedProxies) {
    if (!peerTrusted) {
        return peer;
    }
    std::vector<std::string_view> hops;
    for (const auto& [name, value] : headers) {
        if (text::equalsIgnoringAsciiCase(name, "X-Forwarded-For")) {
            for (std::string_view rest = value; !rest.empty();) {
                const size_t comma = rest.find(',');
                hops.push_back(rest.substr(0, comma));
                rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            }
        }
    }
    // Each proxy appends the address it saw, so the list is read from its end. For "A, B, C" with
    // C a trusted proxy and B not, the result is B, and A, which the client could have written
    // itself, is not looked at.
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        const auto address = plainAddress(*hop);
        if (!address) {
            break; // a hop that names no address ends what can be believed
        }
        if (!trustedProxies.contains(*address)) {
            return *address;
        }
    }
    return peer;
}

} // namespace server
