#pragma once
// The request keys handed out by the key request. Each is random, serves one call only, expires after
// a short while and belongs to the address that asked for it. An address holds at most
// keysPerAddress at once (its own oldest gives way to its newest) and may ask at a bounded rate; no
// address's requests ever push out another's keys. When the table holds maxKeys, new keys are refused
// until some expire. The table is kept in shards by address, each with its own lock, so that the
// clients of a draw's burst do not queue behind one another.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

struct KeyLimits {
    // Each client behind an address holds one key at a time, for the moment between its key request
    // and its call: sixteen clients behind one address may ask at the very same moment.
    size_t keysPerAddress = 16;
    int64_t lifetimeSeconds = 120;
    // Key requests an address may make at once, and how many more each second brings back.
    int64_t burstRequests = 256;
    int64_t requestsPerSecond = 64;
    size_t maxKeys = 1 << 20;
};

enum class KeyRefusal { None, TooFast, Full, NoRandom };

class RequestKeys {
public:
    static constexpr size_t kKeyLength = 16;

    explicit RequestKeys(KeyLimits limits = {});
    RequestKeys(size_t keysPerAddress, int64_t lifetimeSeconds)
        : RequestKeys(KeyLimits{keysPerAddress, lifetimeSeconds}) {}

    // A fresh key for the peer; nothing, and why in `refusal`, when it is refused.
    std::optional<std::string> issue(const std::string& peer, int64_t nowUnix, KeyRefusal* refusal = nullptr);
    // The live keys of the peer, newest first.
    std::vector<std::string> candidates(const std::string& peer, int64_t nowUnix);
    // Takes the key out of use; false when it is no longer there (used, expired or pushed out).
    bool consume(const std::string& peer, const std::string& key, int64_t nowUnix);

    size_t outstanding() const { return keyCount_.load(std::memory_order_relaxed); }

private:
    struct Entry {
        std::string key;
        int64_t issuedUnix = 0;
    };
    struct Peer {
        std::deque<Entry> keys; // oldest first
        int64_t tokens = 0;     // key requests left before the rate limit
        int64_t refilledUnix = 0;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Peer> peers;
        size_t sweepAtPeers = kFirstSweepPeers;
    };
    static constexpr size_t kShards = 64;
    static constexpr size_t kFirstSweepPeers = 64;

    Shard& shardOf(const std::string& peer);
    bool isLive(const Entry& entry, int64_t nowUnix) const;
    void dropExpired(Peer& peer, int64_t nowUnix);
    bool takeToken(Peer& peer, int64_t nowUnix);
    // Drops the shard's expired keys and forgets its peers with nothing left to remember. The caller
    // holds the shard's lock.
    void sweep(Shard& shard, int64_t nowUnix);
    // Once the table is full, at most once a second: every shard swept, one after another.
    void sweepAllWhenFull(int64_t nowUnix);

    KeyLimits limits_;
    std::array<Shard, kShards> shards_;
    std::atomic<size_t> keyCount_{0};
    std::atomic<int64_t> sweptFullUnix_{0};
};

} // namespace server
