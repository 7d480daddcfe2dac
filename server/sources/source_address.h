#pragma once
// One upstream is one source: the normal form of a source's address, and whether two sources are the
// same upstream, so that --agree K counts K upstreams and never one feed twice.
//
// The normal form (RFC 3986's normalisation, and a little more): scheme and host in lower case, a host's
// trailing dot dropped, the scheme's own port dropped (http 80, https 443) and a port written without
// leading zeros, percent-encoded unreserved characters decoded and the other escapes in upper case,
// empty and dot path segments removed (".." takes the segment before it). Without user, password, query
// and fragment: a source is its address, so ?rows=20 and ?rows=2000 of one feed are one upstream.
// Two sources are the same when their normal forms are, or when scheme, port and path are and their
// hosts resolve to a shared address (a name beside its address: localhost and 127.0.0.1).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

// "http://host[:port]/path" in the normal form; nothing when the text is no http or https URL.
std::optional<std::string> normalSourceAddress(std::string_view url);

// Whether the two --source name one upstream (looks the hosts up when it must).
bool sameUpstream(const std::string& a, const std::string& b);

// The first two of the sources (by place) that name one upstream; nothing when none do.
std::optional<std::pair<size_t, size_t>> findRepeatedSource(const std::vector<std::string>& urls);

} // namespace server
