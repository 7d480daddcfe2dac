/*
 * Brings feed addresses to one spelling and tells whether two of them lead to the same upstream.
 * addressOf() does the spelling: libcurl splits the text, then host, port and path are each
 * reduced to one form. A comparison goes from cheap to dear: scheme, port and path, then the
 * host's text, and only then the addresses the hosts resolve to. User, password, query and
 * fragment are not kept in Address, so two readable addresses that differ only there count as the
 * same. Lookups are remembered for the length of one public call.
 */
#include "server/sources/source_address.h"

#include "net/curl_easy.h"
#include "server/sources/relay.h"
#include "text/split.h"

#include <algorithm>
#include <cctype>
#include <curl/curl.h>
#include <map>
#include <netdb.h>
#include <set>
#include <sys/socket.h>

namespace server {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

struct Address {
    std::string scheme;
    std::string host;
    std::string port; // empty: the scheme's own
    std::string path;

    std::string text() const { return scheme + "://" + host + (port.empty() ? "" : ":" + port) + path; }
};

// Takes digits of either case and gives -1 for anything else. The search covers 16 characters, not
// the array's closing NUL, which would otherwise pass as a digit of value 16.
int hexValue(char c) {
    const auto digit = std::toupper(static_cast<unsigned char>(c));
    const char* at = std::find(kHexDigits, kHexDigits + 16, digit);
    return at == kHexDigits + 16 ? -1 : static_cast<int>(at - kHexDigits);
}

bool isUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Percent-encoded unreserved characters decoded, the other escapes in upper case, a % that begins no
// escape written as one.
std::string withUnreservedDecoded(std::string_view text) {
    // "%7Ea%2f%zz" becomes "~a%2F%25zz": 7E is 126, an unreserved "~"; 2F is a slash, which stays
    // escaped because a bare one would split the segment; "%zz" is no escape. The text is decoded
    // once only, so "%2541" stays as it is.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low < 0) {
            out += text[i] == '%' ? "%25" : std::string(1, text[i]); // a lone % is written as an escape
            continue;
        }
        const auto decoded = static_cast<unsigned char>(high * 16 + low);
        if (isUnreserved(decoded)) {
            out += static_cast<char>(decoded);
        } else {
            out += {'%', kHexDigits[high], kHexDigits[low]};
        }
        i += 2;
    }
    return out;
}

// Without empty and dot segments; ".." takes the segment before it.
std::string withoutEmptyAndDotSegments(std::string_view path) {
    // "/a//b/../c/" gives "/a/c": the empty segments go, ".." takes b away, and the closing slash
    // is not kept. A ".." with nothing before it is dropped, and a path with no segments left
    // becomes "/". The kept views point into `path`, whose text must last until `out` is built.
    std::vector<std::string_view> kept;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
        if (segment == "..") {
            if (!kept.empty()) {
                kept.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            kept.push_back(segment);
        }
    }
    std::string out;
    for (const std::string_view segment : kept) {
        out += "/" + std::string(segment);
    }
    return out.empty() ? "/" : out;
}

// A part the address does not have, such as a port not written, comes back as an empty string.
std::string partOf(CURLU* parsed, CURLUPart part) {
    char* text = nullptr;
    std::string value;
    if (curl_url_get(parsed, part, &text, 0) == CURLUE_OK && text != nullptr) {
        value = text;
    }
    curl_free(text);
    return value;
}

std::optional<Address> addressOf(std::string_view url) {
    const auto printable = [](unsigned char c) { return c > 0x20 && c < 0x7F; };
    if (!std::all_of(url.begin(), url.end(), printable)) {
        return std::nullopt; // an address is written in printable ASCII; the URL reader would stop at a NUL
    }
    net::ensureCurlReady();
    CURLU* parsed = curl_url();
    const std::string text(url);
    if (parsed == nullptr || curl_url_set(parsed, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        curl_url_cleanup(parsed);
        return std::nullopt;
    }
    Address address{text::asciiLowerCase(partOf(parsed, CURLUPART_SCHEME)),
                    text::asciiLowerCase(withUnreservedDecoded(partOf(parsed, CURLUPART_HOST))),
                    partOf(parsed, CURLUPART_PORT), partOf(parsed, CURLUPART_PATH)};
    curl_url_cleanup(parsed);
    if ((address.scheme != "http" && address.scheme != "https") || address.host.empty()) {
        return std::nullopt;
    }
    if (address.host.size() > 1 && address.host.back() == '.') {
        // Read again without the dot: the host may be one of the numeric forms the URL reader writes
        // in its own way (2 as 0.0.0.2).
        while (address.host.size() > 1 && address.host.back() == '.') {
            address.host.pop_back();
        }
        return addressOf(address.text());
    }
    // Strips leading zeros but leaves the last digit: "0080" becomes "80" and "000" becomes "0".
    // For an empty port size() - 1 wraps round to the largest value, and the erase then has
    // nothing to remove.
    address.port.erase(0, std::min(address.port.find_first_not_of('0'), address.port.size() - 1));
    // The scheme's own port is written as none, so that an address with it and one without compare
    // equal.
    if ((address.scheme == "http" && address.port == "80") ||
        (address.scheme == "https" && address.port == "443")) {
        address.port.clear();
    }
    // Decoding comes first, so that "%2E%2E" is already ".." when the dot segments are taken out.
    address.path = withoutEmptyAndDotSegments(withUnreservedDecoded(address.path));
    return address;
}

// Every address the host resolves to, in numeric form.
std::set<std::string> resolved(const std::string& host) {
    std::string name = host;
    // An IPv6 host stands in brackets in an address, but getaddrinfo takes it without them.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
        name = name.substr(1, name.size() - 2);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::set<std::string> addresses;
    // A host that cannot be looked up has no addresses, and so shares none with another.
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) {
        return addresses;
    }
    for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
        char numeric[NI_MAXHOST];
        if (getnameinfo(at->ai_addr, at->ai_addrlen, numeric, sizeof numeric, nullptr, 0, NI_NUMERICHOST) ==
            0) {
            addresses.insert(numeric);
        }
    }
    freeaddrinfo(found);
    return addresses;
}

// Each host is looked up once however many sources name it: a lookup may block for a while.
using LookedUpHosts = std::map<std::string, std::set<std::string>>;

// A failed lookup is remembered too, as an empty set, and is not tried again with the same map.
// The reference stays valid while other hosts are added, since a std::map does not move its
// elements; shareAnAddress() relies on this when it holds two.
const std::set<std::string>& addressesOf(const std::string& host, LookedUpHosts& lookedUp) {
    const auto [at, added] = lookedUp.try_emplace(host);
    if (added) {
        at->second = resolved(host);
    }
    return at->second;
}

bool shareAnAddress(const std::string& hostA, const std::string& hostB, LookedUpHosts& lookedUp) {
    const std::set<std::string>& a = addressesOf(hostA, lookedUp);
    const std::set<std::string>& b = addressesOf(hostB, lookedUp);
    return std::any_of(a.begin(), a.end(), [&](const std::string& address) { return b.contains(address); });
}

// When either address cannot be read, the two are compared by their source names instead. The
// lookup comes last, so hosts are resolved only when scheme, port and path agree and the hosts are
// spelled differently.
bool sameUpstreamLookingUp(const std::string& a, const std::string& b, LookedUpHosts& lookedUp) {
    const auto first = addressOf(a);
    const auto second = addressOf(b);
    if (!first || !second) {
        return sourceName(a) == sourceName(b);
    }
    if (first->scheme != second->scheme || first->port != second->port || first->path != second->path) {
        return false;
    }
    return first->host == second->host || shareAnAddress(first->host, second->host, lookedUp);
}

} // namespace

std::optional<std::string> normalSourceAddress(std::string_view url) {
    // The URL reader writes some parts in forms of its own, which a second reading may write otherwise
    // again: the normal form is the text that reads back as itself.
    constexpr int kMostReadings = 4;
    auto address = addressOf(url);
    // The first reading and up to three more: a text that has not settled by the fourth, or that
    // no longer reads as an address, has no normal form.
    for (int reading = 1; address && reading < kMostReadings; ++reading) {
        auto again = addressOf(address->text());
        if (again && again->text() == address->text()) {
            return address->text();
        }
        address = std::move(again);
    }
    return std::nullopt;
}

bool sameUpstream(const std::string& a, const std::string& b) {
    LookedUpHosts lookedUp;
    return sameUpstreamLookingUp(a, b, lookedUp);
}

// Gives the places of the first repeat, the earlier one first: for sources A, B, B, A that is 1
// and 2, as the smallest `later` is found first. With fewer than two sources there is nothing to
// compare. The map is shared by all the pairs.
std::optional<std::pair<size_t, size_t>> findRepeatedSource(const std::vector<std::string>& urls) {
    LookedUpHosts lookedUp;
    for (size_t later = 1; later < urls.size(); ++later) {
        for (size_t earlier = 0; earlier < later; ++earlier) {
            if (sameUpstreamLookingUp(urls[earlier], urls[later], lookedUp)) {
                return std::pair{earlier, later};
            }
        }
    }
    return std::nullopt;
}

} // namespace server
