/*
 * Tracks open connections in 16 shards, each with its own lock, a count per address and a linked
 * list of watches. admits() consults the count before a connection is accepted, opened() raises it
 * and links a watch, and closed() undoes both. cutLateHeaders() walks the lists and shuts late
 * sockets but frees nothing; the watch goes when closed() is called for it.
 */
#include "server/http/connection_book.h"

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

bool ConnectionBook::admits(const sockaddr* address) const {
    if (trusted_.contains(address)) {
        return true;
    }
    const AddressKey key = net::addressBytes(address);
    Shard& shard = shardOf(key);
    std::lock_guard lock(shard.mutex);
    const auto found = shard.perAddress.find(key);
    // With a limit of 2, addresses holding 0 or 1 connections are admitted and one holding 2 is
    // refused. Nothing is counted here, so a refusal leaves nothing to undo.
    return found == shard.perAddress.end() || found->second < connectionsPerAddress_;
}

ConnectionWatch* ConnectionBook::opened(int socket, const sockaddr* address, int64_t nowMs) {
    auto* watch = new ConnectionWatch;
    watch->socket = socket;
    watch->address = net::addressBytes(address);
    watch->trusted = trusted_.contains(address);
    // The header clock starts at once, so a client that connects and sends nothing is timed too.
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

void ConnectionBook::closed(ConnectionWatch* watch) {
    Shard& shard = shardOf(watch->address);
    {
        std::lock_guard lock(shard.mutex);
        (watch->previous != nullptr ? watch->previous->next : shard.first) = watch->next;
        if (watch->next != nullptr) {
            watch->next->previous = watch->previous;
        }
        const auto count = shard.perAddress.find(watch->address);
        // An address whose count reaches zero is dropped, which keeps the map from growing with
        // every address ever seen.
        if (count != shard.perAddress.end() && --count->second == 0) {
            shard.perAddress.erase(count);
        }
    }
    delete watch;
}

size_t ConnectionBook::cutLateHeaders(int64_t nowMs, int64_t deadlineMs) {
    size_t cut = 0;
    for (Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        for (ConnectionWatch* watch = shard.first; watch != nullptr; watch = watch->next) {
            const int64_t since = watch->headersSinceMs;
            // The cut flag keeps a connection still waiting to be closed from being counted again
            // by the next sweep. With since 5000 and a deadline of 10000, the cut comes from 15001
            // on.
            if (since != 0 && !watch->cut && nowMs - since > deadlineMs && watch->socket >= 0) {
                ::shutdown(watch->socket, SHUT_RDWR);
                watch->cut = true;
                ++cut;
            }
        }
    }
    return cut;
}

} // namespace server
