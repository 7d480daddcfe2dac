#include "server/protocol/request_keys.h"

#include "server/secure_random.h"

#include <algorithm>

namespace server {
namespace {

const std::string kKeyAlphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

} // namespace

RequestKeys::RequestKeys(KeyLimits limits) : limits_(limits) {
    limits_.keysPerAddress = std::max<size_t>(limits_.keysPerAddress, 1);
}

bool RequestKeys::isLive(const Entry& entry, int64_t nowUnix) const {
    return nowUnix - entry.issuedUnix <= limits_.lifetimeSeconds;
}

void RequestKeys::dropExpired(Peer& peer, int64_t nowUnix) {
    // A peer's keys are issued in time order, so the expired ones sit at the front.
    while (!peer.keys.empty() && !isLive(peer.keys.front(), nowUnix)) {
        peer.keys.pop_front();
        --keyCount_;
    }
}

bool RequestKeys::takeToken(Peer& peer, int64_t nowUnix) {
    if (peer.refilledUnix == 0) {
        peer.tokens = limits_.burstRequests;
    } else if (nowUnix > peer.refilledUnix) {
        const int64_t gained = (nowUnix - peer.refilledUnix) * limits_.requestsPerSecond;
        peer.tokens = std::min(limits_.burstRequests, peer.tokens + gained);
    }
    peer.refilledUnix = std::max(peer.refilledUnix, nowUnix);
    if (peer.tokens <= 0) {
        return false;
    }
    --peer.tokens;
    return true;
}

void RequestKeys::sweep(int64_t nowUnix, bool tableIsFull) {
    // A full table is swept at most once a second: refusing is cheap, sweeping is not.
    const bool sweepFull = tableIsFull && nowUnix > sweptUnix_;
    if (peers_.size() < sweepAtPeers_ && !sweepFull) {
        return;
    }
    sweptUnix_ = nowUnix;
    for (auto it = peers_.begin(); it != peers_.end();) {
        dropExpired(it->second, nowUnix);
        // A peer whose bucket has filled again tells nothing the first request would not.
        const bool rested = nowUnix - it->second.refilledUnix >=
                            limits_.burstRequests / std::max<int64_t>(limits_.requestsPerSecond, 1) + 1;
        it = it->second.keys.empty() && rested ? peers_.erase(it) : std::next(it);
    }
    sweepAtPeers_ = std::max<size_t>(1024, peers_.size() * 2);
}

std::optional<std::string> RequestKeys::issue(const std::string& peerAddress, int64_t nowUnix,
                                              KeyRefusal* refusal) {
    const auto refuse = [refusal](KeyRefusal why) {
        if (refusal != nullptr) {
            *refusal = why;
        }
        return std::nullopt;
    };
    std::lock_guard lock(mutex_);
    sweep(nowUnix, keyCount_ >= limits_.maxKeys);
    Peer& peer = peers_[peerAddress];
    dropExpired(peer, nowUnix);
    if (!takeToken(peer, nowUnix)) {
        return refuse(KeyRefusal::TooFast);
    }
    if (peer.keys.size() >= limits_.keysPerAddress) {
        peer.keys.pop_front();
        --keyCount_;
    }
    if (keyCount_ >= limits_.maxKeys) {
        return refuse(KeyRefusal::Full);
    }
    auto key = randomText(kKeyLength, kKeyAlphabet);
    if (!key) {
        return refuse(KeyRefusal::NoRandom);
    }
    peer.keys.push_back(Entry{*key, nowUnix});
    ++keyCount_;
    return key;
}

std::vector<std::string> RequestKeys::candidates(const std::string& peerAddress, int64_t nowUnix) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    const auto found = peers_.find(peerAddress);
    if (found == peers_.end()) {
        return keys;
    }
    dropExpired(found->second, nowUnix);
    for (auto entry = found->second.keys.rbegin(); entry != found->second.keys.rend(); ++entry) {
        keys.push_back(entry->key);
    }
    return keys;
}

bool RequestKeys::consume(const std::string& peerAddress, const std::string& key, int64_t nowUnix) {
    std::lock_guard lock(mutex_);
    const auto found = peers_.find(peerAddress);
    if (found == peers_.end()) {
        return false;
    }
    auto& keys = found->second.keys;
    dropExpired(found->second, nowUnix);
    const auto entry = std::find_if(keys.begin(), keys.end(), [&](const Entry& e) { return e.key == key; });
    if (entry == keys.end()) {
        return false;
    }
    keys.erase(entry);
    --keyCount_;
    return true;
}

size_t RequestKeys::outstanding() {
    std::lock_guard lock(mutex_);
    return keyCount_;
}

} // namespace server
