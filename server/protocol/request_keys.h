#pragma once
// The request keys handed out by the key request. Each is random, serves one call only, expires after
// a short while and belongs to the address that asked for it. An address holds at most
// keysPerAddress at once (its own oldest gives way to its newest) and may ask at a bounded rate; no
// address's requests ever push out another's keys. When the table holds maxKeys, new keys are refused
// until some expire.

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

    size_t outstanding();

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
    bool isLive(const Entry& entry, int64_t nowUnix) const;
    void dropExpired(Peer& peer, int64_t nowUnix);
    bool takeToken(Peer& peer, int64_t nowUnix);
    // Drops expired keys and forgets peers with nothing left to remember, once the table has grown
    // or filled up.
    void sweep(int64_t nowUnix, bool tableIsFull);

    KeyLimits limits_;
    std::mutex mutex_;
    std::unordered_map<std::string, Peer> peers_;
    size_t keyCount_ = 0;
    size_t sweepAtPeers_ = 1024;
    int64_t sweptUnix_ = 0;
};

} // namespace server
