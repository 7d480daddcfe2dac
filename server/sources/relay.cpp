#include "server/sources/relay.h"

#include "draws/draw_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace server {
namespace {

// A draw cannot be known long before its issue falls due: stored, a draw of a wrong date would stay the
// newest for good, and the relay would wait for the time of the issue after it. The margin leaves room
// for clocks that differ and for an upstream at the demonstration pace, whose today runs ahead of the
// calendar's times.
constexpr int64_t kMostSecondsEarly = 86'400;

const draws::DrawRecord* drawLongBeforeItsTime(const std::vector<draws::DrawRecord>& draws,
                                               const draws::LotteryCalendar& calendar, int64_t nowUnix) {
    for (const auto& draw : draws) {
        const auto issue = calendar.issueFromTexts(draw.date, draw.sequence);
        if (issue && calendar.dueUnix(*issue) > nowUnix + kMostSecondsEarly) {
            return &draw;
        }
    }
    return nullptr;
}

} // namespace

std::string_view relayOutcomeName(RelayOutcome outcome) {
    static constexpr std::array<std::string_view, 11> kNames = {
        "added",    "nothing-new", "no-answer",     "timeout",      "status",  "too-large",
        "not-json", "bad-rows",    "contradiction", "store-failed", "stopped",
    };
    return kNames[static_cast<size_t>(outcome)];
}

Relay::Relay(std::string url, Lottery& lottery, const clocks::Clock& clock, RelayTiming timing)
    : url_(std::move(url)), lottery_(lottery), clock_(clock), timing_(timing), cadence_(timing) {}

Relay::~Relay() {
    finish();
}

void Relay::start() {
    thread_ = std::thread([this] { run(); });
}

void Relay::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    askEnded_.notify_all();
    fetcher_.interrupt();
}

void Relay::finish() {
    stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::optional<int64_t> Relay::dueInMs() const {
    const auto snapshot = lottery_.current();
    if (snapshot->pair.latest.date.empty()) {
        return std::nullopt;
    }
    constexpr int64_t kMsPerSecond = 1000;
    return (snapshot->nextDueUnix - clock_.unixSeconds()) * kMsPerSecond;
}

void Relay::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const bool wanted = asksWanted_ != asksBegun_;
        const int64_t waitMs = wanted ? 0 : cadence_.waitMs(dueInMs(), clock_.monotonicMs());
        if (waitMs > 0) {
            // Looked at again at least this often, should the wall clock be set meanwhile.
            wake_.wait_for(lock, std::chrono::milliseconds(std::min(waitMs, timing_.mostEveryMs)));
            continue;
        }
        const uint64_t begun = asksBegun_ = asksWanted_;
        lock.unlock();
        RelayAsk ask = askOnce();
        lock.lock();
        const bool failed = ask.outcome != RelayOutcome::Added && ask.outcome != RelayOutcome::NothingNew;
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
    if (!askEnded_.wait_for(lock, limit, [&] { return stopping_ || asksEnded_ >= wanted; }) ||
        asksEnded_ < wanted) {
        return std::nullopt;
    }
    return lastAsk_;
}

RelayAsk Relay::fault(RelayOutcome outcome, const std::string& cause) const {
    std::fprintf(stderr, "lottery-server：转发 %s 出错：%s；已存的开奖不变\n", url_.c_str(), cause.c_str());
    std::fflush(stderr);
    return RelayAsk{outcome, 0, cause};
}

RelayAsk Relay::askOnce() {
    using Kind = FetchResult::Kind;
    const FetchResult fetched = fetcher_.fetch(url_, {timing_.timeoutMs, timing_.mostAnswerBytes});
    switch (fetched.kind) {
    case Kind::Body:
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
    case Kind::TooLarge:
        return fault(RelayOutcome::TooLarge,
                     "上游的应答超过 " + std::to_string(timing_.mostAnswerBytes) + " 字节");
    }
    // A good answer is parsed once; only a refused one is looked at again, to say whether it is JSON.
    const auto refuse = [&](const std::string& cause) {
        return nlohmann::json::accept(fetched.body) ? fault(RelayOutcome::BadRows, cause)
                                                    : fault(RelayOutcome::NotJson, "上游的应答不是 JSON");
    };
    if (draws::detectDrawFileForm(fetched.body) != draws::DrawFileForm::FeedJson) {
        return refuse("上游的应答不是开奖接口的形式");
    }
    const draws::DrawFileRead read = draws::readDrawFile(fetched.body, lottery_.calendar());
    if (!read.ok) {
        return refuse("上游的开奖有误（" + read.error + "）");
    }
    if (const auto* early = drawLongBeforeItsTime(read.draws, lottery_.calendar(), clock_.unixSeconds())) {
        return fault(RelayOutcome::BadRows,
                     "上游的开奖有误（第 " + early->issueNumber() + " 期远未到开奖时间）");
    }
    AddReport report;
    std::string error;
    if (!lottery_.addDraws(read.draws, report, error)) {
        return fault(report.contradicted ? RelayOutcome::Contradiction : RelayOutcome::StoreFailed, error);
    }
    if (report.added == 0) {
        return RelayAsk{RelayOutcome::NothingNew, 0, addedDrawsText(report)};
    }
    RelayAsk ask{RelayOutcome::Added, report.added, addedDrawsText(report)};
    std::printf("lottery-server：转发 %s：%s\n", url_.c_str(), ask.message.c_str());
    std::fflush(stdout);
    return ask;
}

} // namespace server
