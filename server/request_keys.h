#pragma once
// The request keys handed out by the key request. Each is random, serves one call only, expires after
// a short while and belongs to the address that asked for it. At most `capacity` are outstanding; a
// new key pushes out the oldest.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace server {

class RequestKeys {
public:
    static constexpr size_t kDefaultCapacity = 1024;
    static constexpr int64_t kDefaultLifetimeSeconds = 120;
    static constexpr size_t kKeyLength = 16;

    explicit RequestKeys(size_t capacity = kDefaultCapacity,
                         int64_t lifetimeSeconds = kDefaultLifetimeSeconds);

    // A fresh key for the peer; nothing when the random source fails.
    std::optional<std::string> issue(const std::string& peer, int64_t nowUnix);
    // The live keys of the peer, newest first.
    std::vector<std::string> candidates(const std::string& peer, int64_t nowUnix);
    // Takes the key out of use; false when it is no longer there (used, expired or pushed out).
    bool consume(const std::string& peer, const std::string& key, int64_t nowUnix);

    size_t outstanding();

private:
    struct Entry {
        std::string key;
        std::string peer;
        int64_t issuedUnix = 0;
    };
    bool isLive(const Entry& entry, int64_t nowUnix) const;
    void dropExpired(int64_t nowUnix);

    size_t capacity_;
    int64_t lifetimeSeconds_;
    std::mutex mutex_;
    std::deque<Entry> entries_; // oldest first
};

} // namespace server
