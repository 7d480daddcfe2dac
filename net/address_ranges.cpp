/*
 * Turns an operator's list of addresses and prefixes into ranges of 16 bytes plus a bit count, and
 * tests client addresses against them. Text goes through readAddress and socket addresses through
 * addressBytes; both put IPv4 behind the same twelve mapped bytes, so one bit comparison serves
 * both families. Parsing is all or nothing: the first entry that does not read ends it without a
 * set.
 */
#include "net/address_ranges.h"

#include "text/split.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace net {
namespace {

constexpr int kMappedPrefixBits = 96; // ::ffff:0:0/96 holds the IPv4 addresses

// The address in 16 bytes, and whether it was written as IPv4.
std::optional<std::pair<AddressBytes, bool>> readAddress(std::string_view text) {
    // inet_pton needs a zero-terminated string, which a view into a longer list does not give.
    const std::string copy(text);
    AddressBytes bytes{};
    in_addr v4{};
    if (inet_pton(AF_INET, copy.c_str(), &v4) == 1) {
        bytes[10] = 0xFF;
        bytes[11] = 0xFF;
        std::memcpy(bytes.data() + 12, &v4, 4);
        return std::pair{bytes, true};
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, copy.c_str(), &v6) == 1) {
        std::memcpy(bytes.data(), &v6, 16);
        return std::pair{bytes, false};
    }
    return std::nullopt;
}

bool prefixMatches(const AddressBytes& a, const AddressBytes& b, int bits) {
    const int whole = bits / 8;
    if (std::memcmp(a.data(), b.data(), static_cast<size_t>(whole)) != 0) {
        return false;
    }
    const int rest = bits % 8;
    // At 128 bits `whole` is 16, so returning here also keeps the index below inside the array.
    if (rest == 0) {
        return true;
    }
    const auto mask = static_cast<uint8_t>(0xFF << (8 - rest));
    return (a[static_cast<size_t>(whole)] & mask) == (b[static_cast<size_t>(whole)] & mask);
}

} // namespace

std::optional<AddressRanges> AddressRanges::parse(std::string_view text, std::string* badEntry) {
    AddressRanges set;
    while (!text::trimBlanks(text).empty()) {
        const size_t comma = text.find(',');
        const std::string_view entry = text::trimBlanks(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (entry.empty()) {
            continue; // "a,,b" and a trailing comma say nothing more
        }
        const size_t slash = entry.find('/');
        const auto address = readAddress(entry.substr(0, slash));
        Range range;
        bool ok = address.has_value();
        if (ok) {
            range.bytes = address->first;
            const int familyBits = address->second ? 32 : 128;
            int bits = familyBits;
            if (slash != std::string_view::npos) {
                const std::string_view digits = entry.substr(slash + 1);
                const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
                // The number must fill the text after the slash: /8x, a bare slash and a number
                // too big for int fail, as does /33 after an IPv4 address.
                ok = read.ec == std::errc() && read.ptr == digits.data() + digits.size() && !digits.empty() &&
                     bits >= 0 && bits <= familyBits;
            }
            range.prefixBits = address->second ? kMappedPrefixBits + bits : bits;
        }
        if (!ok) {
            if (badEntry != nullptr) {
                *badEntry = std::string(entry);
            }
            return std::nullopt;
        }
        set.ranges_.push_back(range);
    }
    return set;
}

bool AddressRanges::containsBytes(const Bytes& address) const {
    for (const Range& range : ranges_) {
        if (prefixMatches(range.bytes, address, range.prefixBits)) {
            return true;
        }
    }
    return false;
}

bool AddressRanges::contains(std::string_view addressText) const {
    const auto address = readAddress(text::trimBlanks(addressText));
    return address && containsBytes(address->first);
}

// The family is checked first because addressBytes gives zeros for other families, which would
// match an entry such as ::/0.
bool AddressRanges::contains(const sockaddr* address) const {
    return (address->sa_family == AF_INET || address->sa_family == AF_INET6) &&
           containsBytes(addressBytes(address));
}

AddressBytes addressBytes(const sockaddr* address) {
    AddressBytes bytes{};
    if (address->sa_family == AF_INET) {
        bytes[10] = 0xFF;
        bytes[11] = 0xFF;
        std::memcpy(bytes.data() + 12, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, 4);
    } else if (address->sa_family == AF_INET6) {
        std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, 16);
    }
    return bytes;
}

} // namespace net
