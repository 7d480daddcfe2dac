/*
 * Issues, lists and retires the request keys of each peer address. An address hashes to one shard,
 * whose lock guards its keys and its token bucket; keyCount_ spans the shards and has to move with
 * each key added or removed. issue adds a key, candidates offers the live ones for deciphering,
 * and consume then removes the one that fitted. Expired keys go when their peer is next touched or
 * when a shard is swept.
 */
#include "server/protocol/request_keys.h"

#include "server/secure_random.h"

#include <algorithm>

namespace server {
namespace {

const std::string kKeyAlphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

} // namespace

RequestKeys::RequestKeys(KeyLimits limits) : limits_(limits) {
    // With a limit of 0, issue would call pop_front on an empty deque.
    limits_.keysPerAddress = std::max<size_t>(limits_.keysPerAddress, 1);
}

// The limit itself still counts as live: with 120 seconds, a key issued at 1000 works at 1120 and
// is dropped at 1121.
bool RequestKeys::isLive(const Entry& entry, int64_t nowUnix) const {
    return nowUnix - entry.issuedUnix <= limits_.lifetimeSeconds;
}

// Needs no lock, since the array of shards never changes size; the caller locks the shard it gets
// back.
RequestKeys::Shard& RequestKeys::shardOf(const std::string& peer) {
    return shards_[std::hash<std::string>{}(peer) % kShards];
}

void RequestKeys::dropExpired(Peer& peer, int64_t nowUnix) {
    // A peer's keys are issued in time order, so the expired ones sit at the front.
    while (!peer.keys.empty() && !isLive(peer.keys.front(), nowUnix)) {
        peer.keys.pop_front();
        // Relaxed order is enough because the count guards no other data; the keys themselves are
        // guarded by the shard's lock.
        keyCount_.fetch_sub(1, std::memory_order_relaxed);
    }
}

// A token bucket: with 64 a second and a burst of 256, a peer with 10 tokens left has 202 after
// three seconds, and is capped at 256 after four. The caller holds the shard's lock.
bool RequestKeys::takeToken(Peer& peer, int64_t nowUnix) {
    // Zero marks a peer just created, which starts with a full bucket.
    if (peer.refilledUnix == 0) {
        peer.tokens = limits_.burstRequests;
    } else if (nowUnix > peer.refilledUnix) {
        const int64_t gained = (nowUnix - peer.refilledUnix) * limits_.requestsPerSecond;
        peer.tokens = std::min(limits_.burstRequests, peer.tokens + gained);
    }
    // Never moves backwards, so a clock that steps back cannot earn the same seconds twice.
    peer.refilledUnix = std::max(peer.refilledUnix, nowUnix);
    if (peer.tokens <= 0) {
        return false;
    }
    --peer.tokens;
    return true;
}

void RequestKeys::sweep(Shard& shard, int64_t nowUnix) {
    for (auto it = shard.peers.begin(); it != shard.peers.end();) {
        dropExpired(it->second, nowUnix);
        // A peer whose bucket has filled again tells nothing the first request would not.
        const bool rested = nowUnix - it->second.refilledUnix >=
                            limits_.burstRequests / std::max<int64_t>(limits_.requestsPerSecond, 1) + 1;
        it = it->second.keys.empty() && rested ? shard.peers.erase(it) : std::next(it);
    }
    // Waiting until the peers double spreads the cost of sweeping over the insertions: 100 left
    // means the next sweep at 200, while 10 left means 64.
    shard.sweepAtPeers = std::max(kFirstSweepPeers, shard.peers.size() * 2);
}

// Call it with no shard lock held: it takes each of them in turn, and the mutexes are not
// recursive.
void RequestKeys::sweepAllWhenFull(int64_t nowUnix) {
    // Refusing is cheap, sweeping is not: one thread a second sweeps, the others refuse meanwhile.
    int64_t swept = sweptFullUnix_.load();
    // The exchange succeeds for one thread; another that read the same old second fails it and
    // returns.
    if (keyCount_.load() < limits_.maxKeys || nowUnix <= swept ||
        !sweptFullUnix_.compare_exchange_strong(swept, nowUnix)) {
        return;
    }
    for (Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        sweep(shard, nowUnix);
    }
}

std::optional<std::string> RequestKeys::issue(const std::string& peerAddress, int64_t nowUnix,
                                              KeyRefusal* refusal) {
    const auto refuse = [refusal](KeyRefusal why) {
        if (refusal != nullptr) {
            *refusal = why;
        }
        return std::nullopt;
    };
    sweepAllWhenFull(nowUnix);
    // Made before the lock: the random source is the slowest part.
    auto key = randomText(kKeyLength, kKeyAlphabet);
    Shard& shard = shardOf(peerAddress);
    std::lock_guard lock(shard.mutex);
    // Has to come before the peer is looked up, since a sweep may erase entries and would leave
    // the reference dangling.
    if (shard.peers.size() >= shard.sweepAtPeers) {
        sweep(shard, nowUnix);
    }
    Peer& peer = shard.peers[peerAddress];
    dropExpired(peer, nowUnix);
    if (!takeToken(peer, nowUnix)) {
        return refuse(KeyRefusal::TooFast);
    }
    if (peer.keys.size() >= limits_.keysPerAddress) {
        peer.keys.pop_front();
        keyCount_.fetch_sub(1, std::memory_order_relaxed);
    }
    if (keyCount_.load(std::memory_order_relaxed) >= limits_.maxKeys) {
        return refuse(KeyRefusal::Full);
    }
    if (!key) {
        return refuse(KeyRefusal::NoRandom);
    }
    peer.keys.push_back(Entry{*key, nowUnix});
    keyCount_.fetch_add(1, std::memory_order_relaxed);
    return key;
}

std::vector<std::string> RequestKeys::candidates(const std::string& peerAddress, int64_t nowUnix) {
    Shard& shard = shardOf(peerAddress);
    std::lock_guard lock(shard.mutex);
    std::vector<std::string> keys;
    const auto found = shard.peers.find(peerAddress);
    if (found == shard.peers.end()) {
        return keys;
    }
    dropExpired(found->second, nowUnix);
    // Copies, so the caller can try them after the lock is released. The newest sits at the back,
    // hence the reverse walk.
    for (auto entry = found->second.keys.rbegin(); entry != found->second.keys.rend(); ++entry) {
        keys.push_back(entry->key);
    }
    return keys;
}

// The search and the removal share one lock, so when two threads bring the same key only one gets
// true. Keys that expired since candidates listed them are dropped first and give false.
bool RequestKeys::consume(const std::string& peerAddress, const std::string& key, int64_t nowUnix) {
    Shard& shard = shardOf(peerAddress);
    std::lock_guard lock(shard.mutex);
    const auto found = shard.peers.find(peerAddress);
    if (found == shard.peers.end()) {
        return false;
    }
    auto& keys = found->second.keys;
    dropExpired(found->second, nowUnix);
    const auto entry = std::find_if(keys.begin(), keys.end(), [&](const Entry& e) { return e.key == key; });
    if (entry == keys.end()) {
        return false;
    }
    keys.erase(entry);
    keyCount_.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

} // namespace server
