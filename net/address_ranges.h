#pragma once
// A set of IP addresses as an operator writes it: a comma-separated list of addresses and prefixes
// ("127.0.0.1, 10.0.0.0/8, ::1, fd00::/8"). IPv4 addresses are kept in their IPv6-mapped form, so a
// server listening on both families matches a client either way.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sockaddr;

namespace net {

// An IP address in 16 bytes, IPv4 in its IPv6-mapped form (::ffff:a.b.c.d); zeros for other families.
using AddressBytes = std::array<uint8_t, 16>;
AddressBytes addressBytes(const sockaddr* address);

class AddressRanges {
public:
    // Nothing when an entry does not read (it is then in `badEntry`); the empty text is the empty set.
    static std::optional<AddressRanges> parse(std::string_view text, std::string* badEntry = nullptr);

    bool contains(const sockaddr* address) const;
    // An address in text form (IPv4 dotted or IPv6); false for anything else.
    bool contains(std::string_view addressText) const;
    bool empty() const { return ranges_.empty(); }

private:
    using Bytes = AddressBytes;
    struct Range {
        Bytes bytes{};
        int prefixBits = 128;
    };
    bool containsBytes(const Bytes& address) const;

    std::vector<Range> ranges_;
};

} // namespace net
