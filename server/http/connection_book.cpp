/*
 * Tracks open connections per address and cuts those that keep the server waiting. opened() links
 * a watch into the shard its address hashes to, closed() unlinks and frees it, and cutLate() walks
 * the shards in between. A shard's mutex guards its list and its counts, while the times inside a
 * watch are atomics that can change without that lock. Socket and address stay as opened() set
 * them, so closed() finds the same shard again.
 */
#include "server/http/connection_book.h"

#include <algorithm>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace server {

size_t ConnectionBook::KeyHash::operator()(const AddressKey& key) const {
    // FNV-1a over the bytes: addresses differ mostly in their last ones.
    uint64_t hash = 1469598103934665603ull;
    for (uint8_t byte : key) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

ConnectionBook::ConnectionBook(unsigned connectionsPerAddress, net::AddressRanges trustedProxies)
    : connectionsPerAddress_(connectionsPerAddress), trusted_(std::move(trustedProxies)) {}

ConnectionBook::Shard& ConnectionBook::shardOf(const AddressKey& key) const {
    return shards_[KeyHash{}(key) % kShards];
}

// Only looks at the count, which opened() raises later. With a limit of 100, an address holding 99
// connections is admitted and one holding 100 is refused; an address without an entry holds none.
bool ConnectionBook::admits(const sockaddr* address) const {
    if (trusted_.contains(address)) {
        return true;
    }
    const AddressKey key = net::addressBytes(address);
    Shard& shard = shardOf(key);
    std::lock_guard lock(shard.mutex);
    const auto found = shard.perAddress.find(key);
    return found == shard.perAddress.end() || found->second < connectionsPerAddress_;
}

ConnectionWatch* ConnectionBook::opened(int socket, const sockaddr* address, int64_t nowMs) {
    auto* watch = new ConnectionWatch;
    watch->socket = socket;
    watch->address = net::addressBytes(address);
    watch->trusted = trusted_.contains(address);
    // A new connection owes its first request, so its wait for headers starts at once.
    watch->headersSinceMs = nowMs;
    Shard& shard = shardOf(watch->address);
    std::lock_guard lock(shard.mutex);
    watch->next = shard.first;
    if (shard.first != nullptr) {
        shard.first->previous = watch;
    }
    shard.first = watch;
    ++shard.perAddress[watch->address];
    return watch;
}

// Takes a watch from opened(), once, and leaves the pointer dangling. Unlinking happens under the
// lock the sweep holds while it walks the list, so the sweep cannot reach a watch that has been
// freed.
void ConnectionBook::closed(ConnectionWatch* watch) {
    Shard& shard = shardOf(watch->address);
    {
        std::lock_guard lock(shard.mutex);
        (watch->previous != nullptr ? watch->previous->next : shard.first) = watch->next;
        if (watch->next != nullptr) {
            watch->next->previous = watch->previous;
        }
        const auto count = shard.perAddress.find(watch->address);
        // Entries that fall to zero are erased, so the map holds only addresses with open
        // connections.
        if (count != shard.perAddress.end() && --count->second == 0) {
            shard.perAddress.erase(count);
        }
    }
    delete watch;
}

namespace {

// Bytes the socket holds that the peer has not acknowledged yet.
int unacknowledgedBytes(int socket) {
    int bytes = 0;
    // A failed query counts as nothing held, which answerTaken() reads as an answer fully taken.
    return ::ioctl(socket, SIOCOUTQ, &bytes) == 0 ? bytes : 0;
}

// The rest of what the socket holds is dropped at its close, and the peer gets a reset.
void dropUnsent(int socket) {
    const linger reset{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

} // namespace

bool ConnectionBook::answerTaken(ConnectionWatch& watch, int64_t nowMs) {
    int64_t since = watch.answerSinceMs;
    if (since == 0) {
        // Forgets the old measure, so that the next answer starts with one of its own.
        watch.unacknowledgedSeenBytes = -1;
        return true;
    }
    if (watch.headersSinceMs == 0) {
        return false; // the layer is still handing the answer over
    }
    const int64_t held = unacknowledgedBytes(watch.socket);
    if (held == 0) {
        // Clears the wait only if it is still the one read above; a time set meanwhile for a newer
        // answer stays.
        watch.answerSinceMs.compare_exchange_strong(since, 0);
        watch.unacknowledgedSeenBytes = -1;
        return true;
    }
    if (watch.unacknowledgedSeenBytes < 0) {
        watch.unacknowledgedSeenBytes = held;
    } else if (watch.unacknowledgedSeenBytes - held >= static_cast<int64_t>(kAnswerPieceBytes)) {
        // If 100000 bytes were seen and 83616 are held now, the client took 16384, a full piece,
        // so its deadline starts again and 83616 becomes the new measure. At 90000 held neither
        // changes, so smaller gains add up over several sweeps.
        watch.answerSinceMs.compare_exchange_strong(since, nowMs);
        watch.unacknowledgedSeenBytes = held;
    }
    return false;
}

void ConnectionBook::setDeadlines(const Deadlines& deadlines) {
    headersDeadlineMs_ = deadlines.headersMs;
    bodyDeadlineMs_ = deadlines.bodyMs;
    answerDeadlineMs_ = deadlines.answerMs;
}

int64_t ConnectionBook::sweepPeriodMs(const Deadlines& deadlines) {
    constexpr int64_t kFewestMs = 10;
    constexpr int64_t kMostMs = 1000;
    const int64_t shortest = std::min({deadlines.headersMs, deadlines.bodyMs, deadlines.answerMs});
    // A shortest deadline of 400 ms gives a sweep every 100 ms; 30000 ms would give 7500 and is
    // held to 1000, and 20 ms would give 5 and is raised to 10.
    return std::clamp(shortest / 4, kFewestMs, kMostMs);
}

// Locks one shard at a time, so connections in the others can open and close meanwhile. The
// deadlines are copied once at the start, so a change made during a sweep counts from the next
// one.
ConnectionBook::LateCuts ConnectionBook::cutLate(int64_t nowMs) {
    const Deadlines deadlines{headersDeadlineMs_, bodyDeadlineMs_, answerDeadlineMs_};
    LateCuts cuts;
    const auto late = [nowMs](const std::atomic<int64_t>& sinceMs, int64_t deadlineMs) {
        const int64_t since = sinceMs;
        // Zero means not waiting and must not be taken for a very old time.
        return since != 0 && nowMs - since > deadlineMs;
    };
    for (Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        for (ConnectionWatch* watch = shard.first; watch != nullptr; watch = watch->next) {
            // A cut connection stays listed until closed() is called for it, so it is skipped here
            // to be shut and counted only once.
            if (watch->cut || watch->socket < 0) {
                continue;
            }
            size_t* counted = nullptr;
            if (!answerTaken(*watch, nowMs)) {
                if (late(watch->answerSinceMs, deadlines.answerMs)) {
                    dropUnsent(watch->socket);
                    counted = &cuts.answer;
                }
            } else if (late(watch->headersSinceMs, deadlines.headersMs)) {
                counted = &cuts.headers;
            } else if (late(watch->bodySinceMs, deadlines.bodyMs)) {
                counted = &cuts.body;
            }
            if (counted != nullptr) {
                ::shutdown(watch->socket, SHUT_RDWR);
                watch->cut = true;
                ++*counted;
            }
        }
    }
    return cuts;
}

} // namespace server
