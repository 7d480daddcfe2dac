#pragma once
// The HTTP layer's record of its open connections: how many each address holds (a connection beyond
// connectionsPerAddress is refused as it is accepted, except from a trusted proxy, which speaks for many
// clients), and since when each has been waiting for the client (a request's headers, its body, or the
// client taking the answer), so that the regular sweep can cut the ones past their deadline. Kept in
// shards by address, so that the event threads rarely wait for one another.

#include "net/address_ranges.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

struct sockaddr;

namespace server {

using AddressKey = net::AddressBytes;

// The piece of an answer a client must take within the answer's deadline to keep it going: a body sent
// in pieces is handed over in pieces of this size, and what the kernel still holds of an answer counts
// as taken a piece at a time.
inline constexpr size_t kAnswerPieceBytes = 16 * 1024;

struct ConnectionWatch {
    int socket = -1;
    AddressKey address{};
    bool trusted = false; // from a trusted proxy
    // Since when the connection waits for the client, each 0 while it does not: for a request's
    // headers (since it opened or its last answer went), for the rest of its body (since its headers),
    // for the client to take the answer (since it was queued, or since the last piece of a body sent in
    // pieces, until the client has acknowledged its every byte: the kernel takes in far more than a
    // slow client reads). None while the server itself works on the answer.
    std::atomic<int64_t> headersSinceMs{0};
    std::atomic<int64_t> bodySinceMs{0};
    std::atomic<int64_t> answerSinceMs{0};
    // What the kernel held of the answer at the sweep that last found the client taking a piece of it;
    // -1 before the sweep has looked. The sweep's own.
    int64_t unacknowledgedSeenBytes = -1;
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

    struct Deadlines {
        int64_t headersMs = 0;
        int64_t bodyMs = 0;
        int64_t answerMs = 0;
    };
    struct LateCuts {
        size_t headers = 0;
        size_t body = 0;
        size_t answer = 0;
    };
    // Safe from any thread; holds for the connections open already.
    void setDeadlines(const Deadlines& deadlines);
    // How often cutLate() runs under these deadlines: often enough that a connection is cut within a
    // quarter of its deadline after it, and at most once a second (the program's deadlines are seconds
    // long; a test's may be a few hundred milliseconds).
    static int64_t sweepPeriodMs(const Deadlines& deadlines);
    // Shuts the sockets of connections that have waited for their client longer than the deadline of
    // what they wait for (the event loop then sees them end); how many it cut of each. While an answer
    // is not yet taken only its deadline runs, and a connection cut at it is reset, so that the rest
    // of the answer is dropped rather than sent on at the client's pace.
    LateCuts cutLate(int64_t nowMs);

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
    // Whether the client has taken the connection's last answer in; clears its wait when it has, and
    // moves it on for each piece the client took of what the kernel held.
    static bool answerTaken(ConnectionWatch& watch, int64_t nowMs);

    unsigned connectionsPerAddress_;
    std::atomic<int64_t> headersDeadlineMs_{0};
    std::atomic<int64_t> bodyDeadlineMs_{0};
    std::atomic<int64_t> answerDeadlineMs_{0};
    net::AddressRanges trusted_;
    mutable std::array<Shard, kShards> shards_;
};

} // namespace server
