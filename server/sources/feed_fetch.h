#pragma once
// One GET of an upstream feed over libcurl, bounded in time and in size and ended at once from another
// thread: the relay's only network call. http and https only. A redirect is followed (a few times) only
// to the same scheme, host and port: the operator named the source, and a redirect must not make it
// another one (another host, a local port, https turned into http).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace server {

struct FetchLimits {
    int64_t timeoutMs = 10'000;             // the whole exchange, the connection included
    size_t mostBodyBytes = size_t{1} << 20; // a longer body is not read on
};

struct FetchResult {
    enum class Kind {
        Body,       // a 2xx answer within the limits
        NoAnswer,   // no connection, or it broke (detail says why)
        TimedOut,   // not answered within the time-out
        BadStatus,  // an answer with another status
        Redirected, // a redirect to another scheme, host or port (detail: where), or too many
        TooLarge,   // a body beyond the limit
        Stopped,    // interrupted
    };
    Kind kind = Kind::NoAnswer;
    std::string body;
    long status = 0;
    std::optional<int64_t> dateUnix; // the answer's Date, when it had one that reads
    std::string detail;              // why it failed, in the programs' words (net/transfer_failure.h)
    std::string location;            // the address a 3xx answer names (fetchOnce, no redirect followed)
};

class FeedFetcher {
public:
    FeedFetcher();
    ~FeedFetcher();
    FeedFetcher(const FeedFetcher&) = delete;
    FeedFetcher& operator=(const FeedFetcher&) = delete;

    // One fetch at a time, on one thread.
    FetchResult fetch(const std::string& url, const FetchLimits& limits);
    // Safe from any thread: the fetch in progress ends at once, and every later one does not start.
    void interrupt();

private:
    // One request, no redirect followed.
    FetchResult fetchOnce(const std::string& url, const FetchLimits& limits);

    void* multi_; // the CURLM handle the fetches wait in
    std::atomic<bool> interrupted_{false};
};

} // namespace server
