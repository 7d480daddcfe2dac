/*
 * Keeps a thread that sleeps until the cadence or a caller wants an ask, then fetches, parses and
 * offers the rows to the lottery, and records how it went. run() gives up mutex_ during askOnce(),
 * so that stop() and askNow() can take it while a fetch runs. Callers and thread meet through
 * counters: asksWanted_ numbers the requests, asksBegun_ and asksEnded_ say up to which number
 * they were taken up and answered. finish(), or the destructor through it, ends the thread.
 */
#include "server/sources/relay.h"

#include "draws/draw_file.h"
#include "server/log_line.h"
#include "server/publish/metrics.h"

#include <algorithm>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

namespace server {

// The table is indexed by the enum's value, so its order must stay that of RelayOutcome; a new
// outcome needs a name here and a higher kRelayOutcomes.
std::string_view relayOutcomeName(RelayOutcome outcome) {
    static constexpr std::array<std::string_view, kRelayOutcomes> kNames = {
        "added",    "nothing-new", "rows-refused", "no-answer", "timeout",      "status",
        "redirect", "too-large",   "not-json",     "not-feed",  "store-failed", "stopped",
    };
    return kNames[static_cast<size_t>(outcome)];
}

std::string sourceName(const std::string& url) {
    CURLU* parsed = curl_url();
    std::string name = url;
    char* text = nullptr;
    // Setting a part to null removes it from the parsed address.
    if (parsed != nullptr && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_set(parsed, CURLUPART_USER, nullptr, 0) == CURLUE_OK &&
        curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0) == CURLUE_OK &&
        curl_url_set(parsed, CURLUPART_QUERY, nullptr, 0) == CURLUE_OK &&
        curl_url_set(parsed, CURLUPART_FRAGMENT, nullptr, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_URL, &text, 0) == CURLUE_OK) {
        name = text;
    }
    curl_free(text);
    curl_url_cleanup(parsed);
    return name;
}

// name_ is built from url_, as url has been moved from by then; this rests on url_ being declared
// before name_. The loop leaves out the last outcome, so Stopped must stay last in the enum. Its
// slot remains null, which run() checks before counting.
Relay::Relay(size_t index, std::string url, Lottery& lottery, const clocks::Clock& clock, Metrics& metrics,
             RelayTiming timing)
    : index_(index), url_(std::move(url)), name_(sourceName(url_)), lottery_(lottery), clock_(clock),
      timing_(timing), cadence_(timing) {
    for (size_t outcome = 0; outcome + 1 < kRelayOutcomes; ++outcome) { // a stop is no fetch
        fetches_[outcome] = &metrics.counter(
            "lottery_relay_fetches_total",
            "Fetches of the relay's sources, by source (1 the first given) and outcome.",
            {{"source", std::to_string(index_ + 1)},
             {"outcome", std::string(relayOutcomeName(static_cast<RelayOutcome>(outcome)))}});
    }
}

Relay::~Relay() {
    finish();
}

void Relay::start() {
    thread_ = std::thread([this] { run(); });
}

// The flag is set under the mutex so that a thread between testing it and beginning to wait cannot
// miss the notification. wake_ frees run(), askEnded_ the callers of askNow(), and the interrupt a
// fetch, which runs without the lock.
void Relay::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    askEnded_.notify_all();
    fetcher_.interrupt();
}

// May be called again, as by the owner and then the destructor: after the join, or without a
// start(), the thread is not joinable.
void Relay::finish() {
    stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void Relay::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // A wanted ask passes over the cadence, its back-off after failures included.
        const bool wanted = asksWanted_ != asksBegun_;
        const int64_t waitMs = wanted ? 0 : cadence_.waitMs(lottery_.relayWaitMs(), clock_.monotonicMs());
        if (waitMs > 0) {
            // Looked at again at least this often, should the wall clock be set meanwhile.
            wake_.wait_for(lock, std::chrono::milliseconds(std::min(waitMs, timing_.mostEveryMs)));
            continue;
        }
        // One ask answers every request counted so far: with asksWanted_ at 2, both callers are
        // served by it. A third that comes during the fetch makes it 3; this ask still ends as 2,
        // so the loop goes round at once for another.
        const uint64_t begun = asksBegun_ = asksWanted_;
        lock.unlock();
        RelayAsk ask = askOnce();
        if (Counter* fetches = fetches_[static_cast<size_t>(ask.outcome)]) {
            fetches->add();
        }
        lock.lock();
        // Refused rows are no failure, since the upstream did answer. A store that failed is one,
        // and lengthens the wait as a dead upstream does.
        const bool failed = ask.outcome != RelayOutcome::Added && ask.outcome != RelayOutcome::NothingNew &&
                            ask.outcome != RelayOutcome::RowsRefused;
        cadence_.asked(failed, clock_.monotonicMs());
        lastAsk_ = std::move(ask);
        asksEnded_ = begun;
        askEnded_.notify_all();
    }
}

std::optional<RelayAsk> Relay::askNow(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    const uint64_t wanted = ++asksWanted_;
    wake_.notify_all();
    // The second test tells apart the ways out of the wait: when stopping_ ended it before this
    // request was answered, lastAsk_ is an older ask's or still the default.
    if (!askEnded_.wait_for(lock, limit, [&] { return stopping_ || asksEnded_ >= wanted; }) ||
        asksEnded_ < wanted) {
        return std::nullopt;
    }
    return lastAsk_;
}

RelayAsk Relay::fault(RelayOutcome outcome, const std::string& cause) const {
    logLine(stderr, "lottery-server：转发 " + name_ + " 出错：" + cause + "；已存的开奖不变");
    return RelayAsk{outcome, 0, cause};
}

RelayAsk Relay::askOnce() {
    const FetchResult fetched = fetcher_.fetch(url_, {timing_.timeoutMs, timing_.mostAnswerBytes});
    if (fetched.kind != FetchResult::Kind::Body) {
        return fetchFault(fetched);
    }
    const draws::FeedRows read = draws::readFeedRows(fetched.body, lottery_.calendar());
    if (!read.ok) {
        // A good answer is parsed once; only a refused one is looked at again, to say whether it is JSON.
        return nlohmann::json::accept(fetched.body)
                   ? fault(RelayOutcome::NotFeed, "上游的应答不是开奖接口的形式（" + read.error + "）")
                   : fault(RelayOutcome::NotJson, "上游的应答不是 JSON");
    }
    const auto admitted = lottery_.admitAnswer(index_, read.rows);
    if (!admitted) {
        return fault(RelayOutcome::StoreFailed, admitted.error());
    }
    const Admission& admission = *admitted;
    std::string message = admittedText(admission);
    if (!admission.refused.empty()) {
        message += "，" + std::to_string(admission.refused.size()) + " 行未收";
    }
    // Rows stored beside rows refused count as Added, with the refused ones numbered in the
    // message. An ask that stored nothing returns before the log line, so its message goes only to
    // lastAsk_.
    if (admission.admittedCount() == 0) {
        return RelayAsk{admission.refused.empty() ? RelayOutcome::NothingNew : RelayOutcome::RowsRefused, 0,
                        message};
    }
    logLine(stdout, "lottery-server：转发 " + name_ + "：" + message);
    return RelayAsk{RelayOutcome::Added, admission.admittedCount(), message};
}

RelayAsk Relay::fetchFault(const FetchResult& fetched) const {
    using Kind = FetchResult::Kind;
    switch (fetched.kind) {
    case Kind::Body:
        // askOnce() passes no Body here; one would end in the plain no-answer fault after the
        // switch.
        break;
    case Kind::Stopped:
        return RelayAsk{RelayOutcome::Stopped, 0, "服务器正在停止"};
    case Kind::NoAnswer:
        return fault(RelayOutcome::NoAnswer, "上游无应答（" + fetched.detail + "）");
    case Kind::TimedOut:
        return fault(RelayOutcome::TimedOut,
                     "上游超时：" + std::to_string(timing_.timeoutMs) + " 毫秒内没有答完");
    case Kind::BadStatus:
        return fault(RelayOutcome::BadStatus, "上游答以状态 " + std::to_string(fetched.status));
    case Kind::Redirected:
        return fault(RelayOutcome::Redirected, "上游转向别处（" + fetched.detail + "），不跟随");
    case Kind::TooLarge:
        return fault(RelayOutcome::TooLarge,
                     "上游的应答超过 " + std::to_string(timing_.mostAnswerBytes) + " 字节");
    }
    return fault(RelayOutcome::NoAnswer, "上游无应答");
}

} // namespace server
