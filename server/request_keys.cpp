/*
 * Keeps the outstanding keys in a deque in order of issue, guarded by one mutex. issue() appends a
 * key, candidates() lists those a caller may try for a peer, and consume() removes the one that
 * was used, so of two calls with the same key only one succeeds. These three drop expired keys
 * first, which relies on times that do not run backwards.
 */
#include "server/request_keys.h"

#include "server/secure_random.h"

#include <algorithm>

namespace server {
namespace {

const std::string kKeyAlphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

} // namespace

// At least one place is kept; with a capacity of 0, issue() would call pop_front() on an empty
// deque.
RequestKeys::RequestKeys(size_t capacity, int64_t lifetimeSeconds)
    : capacity_(std::max<size_t>(capacity, 1)), lifetimeSeconds_(lifetimeSeconds) {}

bool RequestKeys::isLive(const Entry& entry, int64_t nowUnix) const {
    // The limit is inclusive: with a lifetime of 120, a key issued at 1000 is live at 1120 and
    // gone at 1121.
    return nowUnix - entry.issuedUnix <= lifetimeSeconds_;
}

void RequestKeys::dropExpired(int64_t nowUnix) {
    // Keys are issued in time order, so the expired ones sit at the front.
    while (!entries_.empty() && !isLive(entries_.front(), nowUnix)) {
        entries_.pop_front();
    }
}

std::optional<std::string> RequestKeys::issue(const std::string& peer, int64_t nowUnix) {
    // Drawn before locking, so a slow random source does not hold up other callers.
    auto key = randomText(kKeyLength, kKeyAlphabet);
    if (!key) {
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    // Expired keys go first, so a live one is pushed out only when live keys fill the capacity.
    dropExpired(nowUnix);
    if (entries_.size() >= capacity_) {
        entries_.pop_front();
    }
    entries_.push_back(Entry{*key, peer, nowUnix});
    return key;
}

std::vector<std::string> RequestKeys::candidates(const std::string& peer, int64_t nowUnix) {
    std::lock_guard lock(mutex_);
    dropExpired(nowUnix);
    std::vector<std::string> keys;
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        if (entry->peer == peer) {
            keys.push_back(entry->key);
        }
    }
    return keys;
}

bool RequestKeys::consume(const std::string& peer, const std::string& key, int64_t nowUnix) {
    std::lock_guard lock(mutex_);
    dropExpired(nowUnix);
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.key == key && entry.peer == peer;
    });
    if (found == entries_.end()) {
        return false;
    }
    entries_.erase(found);
    return true;
}

size_t RequestKeys::outstanding() {
    // No time is passed in, so expired keys not yet dropped are counted too.
    std::lock_guard lock(mutex_);
    return entries_.size();
}

} // namespace server
