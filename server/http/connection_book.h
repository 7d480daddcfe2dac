#pragma once
// The HTTP layer's record of its open connections: how many each address holds (a connection beyond
// connectionsPerAddress is refused as it is accepted, except from a trusted proxy, which speaks for many
// clients), and since when each has been waiting for a request's headers, so that the once-a-second
// sweep can cut the ones past the deadline. Kept in shards by address, so that the event threads rarely
// wait for one another.

#include "net/address_ranges.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

struct sockaddr;

namespace server {

using AddressKey = net::AddressBytes;

struct ConnectionWatch {
    int socket = -1;
    AddressKey address{};
    bool trusted = false;                   // from a trusted proxy
    std::atomic<int64_t> headersSinceMs{0}; // 0 while a request is being answered
    bool cut = false;
    // The shard's list of watches, threaded through them: no allocation or lookup per connection.
    ConnectionWatch* previous = nullptr;
    ConnectionWatch* next = nullptr;
};

class ConnectionBook {
public:
    ConnectionBook(unsigned connectionsPerAddress, net::AddressRanges trustedProxies);

    // Whether a connection from the address may be accepted now.
    bool admits(const sockaddr* address) const;
    // The watch of a connection just accepted; the book owns it until closed().
    ConnectionWatch* opened(int socket, const sockaddr* address, int64_t nowMs);
    void closed(ConnectionWatch* watch);

    bool isTrusted(const sockaddr* address) const { return trusted_.contains(address); }
    const net::AddressRanges& trustedProxies() const { return trusted_; }

    // Shuts the sockets of connections that have waited longer than `deadlineMs` for a request's
    // headers (the event loop then sees them end); how many it cut.
    size_t cutLateHeaders(int64_t nowMs, int64_t deadlineMs);

private:
    struct KeyHash {
        size_t operator()(const AddressKey& key) const;
    };
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<AddressKey, unsigned, KeyHash> perAddress;
        ConnectionWatch* first = nullptr;
    };
    static constexpr size_t kShards = 16;

    Shard& shardOf(const AddressKey& key) const;

    unsigned connectionsPerAddress_;
    net::AddressRanges trusted_;
    mutable std::array<Shard, kShards> shards_;
};

} // namespace server
