#pragma once
// A relay: the draws of an upstream feed of the results-feed JSON form (another server's /feed.json,
// or a public results feed) become this server's draws. It never makes up a result; it stores every
// draw an answer carries that is not stored yet, earlier missing ones too, and leaves the stored ones
// as they are. An answer that fails in any way (no answer, time-out, another status, over the size
// limit, not JSON, a bad row, a draw of an issue not due for more than a day, a result that
// contradicts a stored draw) stores nothing and is logged with its cause. When it asks: relay_cadence.h.
//
// The asks run on the relay's own thread over libcurl, outside every lock the request handlers wait
// on; the handlers see the new draws through the lottery's snapshot. stop() ends a fetch in progress
// at once. A restart resumes from the newest stored draw.

#include "clock/clock.h"
#include "server/lottery/lottery.h"
#include "server/sources/feed_fetch.h"
#include "server/sources/relay_cadence.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace server {

enum class RelayOutcome {
    Added,         // new draws stored
    NothingNew,    // a good answer without a draw that was not stored
    NoAnswer,      // no connection, or it broke
    TimedOut,      // no whole answer within the time-out
    BadStatus,     // an answer with a status other than 2xx
    TooLarge,      // an answer over the size limit
    NotJson,       // an answer that is not JSON
    BadRows,       // JSON that is not the feed form, a row that is wrong, or one long before its time
    Contradiction, // a draw whose result differs from the stored one
    StoreFailed,   // the database refused
    Stopped,       // the server is stopping
};

// "added", "nothing-new", "no-answer", "timeout", "status", "too-large", "not-json", "bad-rows",
// "contradiction", "store-failed", "stopped".
std::string_view relayOutcomeName(RelayOutcome outcome);

struct RelayAsk {
    RelayOutcome outcome = RelayOutcome::Stopped;
    size_t added = 0;
    std::string message; // what the log says of it
};

class Relay {
public:
    Relay(std::string url, Lottery& lottery, const clocks::Clock& clock, RelayTiming timing = {});
    ~Relay(); // finish()
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // Starts the relay's thread.
    void start();
    // Safe from any thread: the thread stops asking, a fetch in progress ends at once.
    void stop();
    // stop(), then waits for the thread. Only the owner calls it.
    void finish();

    // Has the relay's thread ask at once, and waits up to `limit` for the outcome of that ask (the
    // test-control route uses it in place of a due issue). Nothing when no ask ended in time.
    std::optional<RelayAsk> askNow(std::chrono::milliseconds limit);

private:
    void run();
    // One ask: fetch, read, store, log.
    RelayAsk askOnce();
    // Until the next issue is due; nothing when no draw is stored.
    std::optional<int64_t> dueInMs() const;
    RelayAsk fault(RelayOutcome outcome, const std::string& cause) const;

    std::string url_;
    Lottery& lottery_;
    const clocks::Clock& clock_;
    RelayTiming timing_;
    FeedFetcher fetcher_;
    RelayCadence cadence_; // the relay's thread only

    std::mutex mutex_; // guards the members below
    std::condition_variable wake_;
    std::condition_variable askEnded_;
    bool stopping_ = false;
    uint64_t asksWanted_ = 0; // asks wanted at once (askNow), counted
    uint64_t asksBegun_ = 0;  // asksWanted_ when the thread last began an ask
    uint64_t asksEnded_ = 0;  // asksWanted_ when the last ask that ended began
    RelayAsk lastAsk_;
    std::thread thread_;
};

} // namespace server
