#pragma once
// A relay's source: the draws of one upstream feed of the results-feed JSON form (another server's
// /feed.json, or a public results feed) offered to the lottery's door, row by row. It never makes up a
// result and decides nothing: it fetches, reads, and hands every row to the door (draw_door.h), which
// stores the good rows, earlier missing ones too, sets each bad one aside with its cause, and with
// several sources waits until enough of them agree. An answer that fails as a whole (no answer,
// time-out, another status, a redirect elsewhere, over the size limit, not JSON, not the feed form)
// offers nothing and is logged with its cause. When it asks: relay_cadence.h, from the timetable and the
// clock (Lottery::relayWaitMs), so that nothing stored can silence it.
//
// Each source asks on its own thread over libcurl, outside every lock the request handlers wait on, so
// a source that is down or slow holds back none of the others; the handlers see the new draws through
// the lottery's snapshot. stop() ends a fetch in progress at once. Each fetch is counted by source and
// outcome (lottery_relay_fetches_total; the source is its place on the command line, 1 first).

#include "clock/clock.h"
#include "server/lottery/lottery.h"
#include "server/sources/feed_fetch.h"
#include "server/sources/relay_cadence.h"

#include <array>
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
    Added,       // new draws stored
    NothingNew,  // a good answer that brought nothing new
    RowsRefused, // a good answer that brought nothing new, some of its rows set aside or held
    NoAnswer,    // no connection, or it broke
    TimedOut,    // no whole answer within the time-out
    BadStatus,   // an answer with a status other than 2xx
    Redirected,  // a redirect to another scheme, host or port, not followed
    TooLarge,    // an answer over the size limit
    NotJson,     // an answer that is not JSON
    NotFeed,     // JSON that is not the feed form
    StoreFailed, // the database refused
    Stopped,     // the server is stopping
};
inline constexpr size_t kRelayOutcomes = 12;

// "added", "nothing-new", "rows-refused", "no-answer", "timeout", "status", "redirect", "too-large",
// "not-json", "not-feed", "store-failed", "stopped".
std::string_view relayOutcomeName(RelayOutcome outcome);

// A source as the logs, the disputes and the stored origins name it: its address without user, password,
// query or fragment (which may hold a key).
std::string sourceName(const std::string& url);

struct RelayAsk {
    RelayOutcome outcome = RelayOutcome::Stopped;
    size_t added = 0;
    std::string message; // what the log says of it
};

class Relay {
public:
    // Source number `index` (from 0) of the lottery's sources, at `url`. Its fetches are counted in
    // `metrics`, which outlives it.
    Relay(size_t index, std::string url, Lottery& lottery, const clocks::Clock& clock, Metrics& metrics,
          RelayTiming timing = {});
    ~Relay(); // finish()
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // Starts the source's thread.
    void start();
    // Safe from any thread: the thread stops asking, a fetch in progress ends at once.
    void stop();
    // stop(), then waits for the thread. Only the owner calls it.
    void finish();

    // Has the source's thread ask at once, and waits up to `limit` for the outcome of that ask (the
    // test-control route uses it in place of a due issue). Nothing when no ask ended in time.
    std::optional<RelayAsk> askNow(std::chrono::milliseconds limit);

private:
    void run();
    // One ask: fetch, read, offer to the door, log.
    RelayAsk askOnce();
    RelayAsk fault(RelayOutcome outcome, const std::string& cause) const;
    // What a fetch that brought no answer to read comes to.
    RelayAsk fetchFault(const FetchResult& fetched) const;

    size_t index_;
    std::string url_;
    std::string name_;
    Lottery& lottery_;
    const clocks::Clock& clock_;
    RelayTiming timing_;
    FeedFetcher fetcher_;
    RelayCadence cadence_; // the source's thread only
    std::array<Counter*, kRelayOutcomes> fetches_{};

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
