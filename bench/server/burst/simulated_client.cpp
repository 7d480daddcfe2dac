/*
 * Plays one client's polling as a chain of steps on the exchange loop. onWake() asks for the
 * latest issue; if that differs from the held draw, the client fetches a key and then the newest
 * draw, and when draws were missed it fetches a second key and a table of past draws. step_ tells
 * onAnswer() which request an answer belongs to, which works because one request is under way at a
 * time. Each path ends in endPoll(), which reports to the tally and sets the next wake-up, so a
 * path that skipped it would stop the client.
 */
#include "bench/server/burst/simulated_client.h"

#include "draws/lottery_time.h"

#include <map>

namespace burst {
namespace {

// As many draws as the client asks for when it fills a gap (draws/draw_watcher.h).
constexpr const char* kCatchUpDraws = "50";

std::string lastThree(const std::string& text) {
    return text.size() <= 3 ? text : text.substr(text.size() - 3);
}

} // namespace

SimulatedClient::SimulatedClient(ClientWorld& world, uint32_t address, int64_t tickPhaseMs)
    : world_(world), address_(address), tickPhaseMs_(tickPhaseMs) {}

void SimulatedClient::begin(const draws::DrawPair& held) {
    pair_ = held;
    // A time that cannot be read becomes 0, which leaves only the gap between polls to hold the
    // next one back.
    nextDrawUnix_ = draws::lotteryTimeToUnix(pair_.next.time, world_.calendar.utcOffsetMinutes()).value_or(0);
    scheduleNextPoll();
}

// The first tick of this client's draw clock at which the watcher's gates are open: the next draw is
// due and 6 s have passed since the last poll (both in whole seconds, as the watcher counts).
void SimulatedClient::scheduleNextPoll() {
    const int64_t openMs = std::max(nextDrawUnix_, lastPollUnix_ + kPollGateSeconds) * 1000;
    // Rounds up to a whole tick. With a phase of 300 and a tick of 1000, say, an opening at 10000
    // gives (10000 - 300 + 999) / 1000 = 10 ticks, so the wake-up is at 10300.
    const int64_t ticks = (openMs - tickPhaseMs_ + kTickMs - 1) / kTickMs;
    world_.loop.wakeAt(*this, tickPhaseMs_ + ticks * kTickMs);
}

void SimulatedClient::onWake() {
    lastPollUnix_ = ExchangeLoop::nowUnixMs() / 1000;
    pollFailed_ = false;
    step_ = Step::LatestIssue;
    world_.loop.start(*this, address_, world_.latestIssueUrl,
                      world_.wire.latestIssueRequest(world_.latestIssueUrl));
}

void SimulatedClient::onAnswer(Answer answer) {
    switch (step_) {
    case Step::LatestIssue:
        return onLatestIssue(answer);
    case Step::Key:
    case Step::CatchUpKey:
        return onKey(answer);
    case Step::Call:
        return onNewest(answer);
    case Step::CatchUpCall:
        return onCatchUp(answer);
    case Step::Idle:
        break;
    }
}

// Books the failure under the draw still awaited, so it must run before takeArrived() replaces
// pair_. The mark lasts until the next onWake(): a poll with one failed call counts as failed even
// if it goes on to bring the draw.
void SimulatedClient::fail(Failure failure) {
    pollFailed_ = true;
    world_.tally.failed(pair_.next.issueNumber(), failure);
}

void SimulatedClient::endPoll() {
    failedPollsInARow_ = pollFailed_ ? failedPollsInARow_ + 1 : 0;
    world_.tally.pollEnded(failedPollsInARow_);
    step_ = Step::Idle;
    scheduleNextPoll();
}

void SimulatedClient::onLatestIssue(const Answer& answer) {
    // A failed request reads as an empty text, which differs from any sequence: the watcher then asks
    // for the newest draw at once.
    if (answer.failure != Failure::None) {
        fail(answer.failure);
    }
    const std::string text = answer.failure == Failure::None ? answer.body : std::string();
    if (lastThree(text) == pair_.latest.sequence) {
        return endPoll();
    }
    askKey(Step::Key);
}

void SimulatedClient::askKey(Step keyStep) {
    step_ = keyStep;
    world_.loop.start(*this, address_, world_.drawUrl, world_.wire.keyRequest(world_.drawUrl));
}

void SimulatedClient::onKey(const Answer& answer) {
    std::string key;
    if (const Failure failure = world_.wire.readKey(answer, key); failure != Failure::None) {
        fail(failure);
        // Without the draws in between the watcher takes the new draw alone.
        return step_ == Step::CatchUpKey ? takeArrived({}) : endPoll();
    }
    // Kept in a member because readCall() needs the same value when the answer comes.
    rand_ = world_.wire.newRand();
    const std::string& token = world_.wire.deploy().accessToken;
    const bool catchUp = step_ == Step::CatchUpKey;
    step_ = catchUp ? Step::CatchUpCall : Step::Call;
    world_.loop.start(
        *this, address_, world_.drawUrl,
        catchUp ? world_.wire.callRequest(world_.drawUrl, key, "select_draw", {token, kCatchUpDraws}, rand_)
                : world_.wire.callRequest(world_.drawUrl, key, "newestdraw", {token}, rand_));
}

void SimulatedClient::onNewest(const Answer& answer) {
    std::string text;
    const Failure failure = world_.wire.readCall(answer, rand_, text);
    // The answer is read into a copy, so a text that cannot be used leaves the held pair as it
    // was.
    draws::DrawPair scratch = pair_;
    if (failure != Failure::None || !draws::fillPairFromNewestText(text, scratch)) {
        fail(failure != Failure::None ? failure : Failure::BadAnswer);
        return endPoll();
    }
    // The gap to the next poll now counts from this answer and not from the wake-up; after a
    // failure above, the wake-up time stands.
    lastPollUnix_ = ExchangeLoop::nowUnixMs() / 1000;
    if (scratch.latest.sequence == pair_.latest.sequence) {
        return endPoll(); // the full answer has not caught up yet
    }
    // A step backwards is only counted; the older draw is still processed like a new one.
    if (scratch.latest.issueNumber() < pair_.latest.issueNumber()) {
        world_.tally.wentBackwards();
    }
    arrived_ = scratch;
    const auto held = world_.calendar.issueFromTexts(pair_.latest.date, pair_.latest.sequence);
    const auto last = world_.calendar.issueFromTexts(arrived_.latest.date, arrived_.latest.sequence);
    // A distance of 1 is simply the next draw. Holding issue 101 when 103 arrives gives 2, so 102
    // has to be fetched. If either issue is unknown to the calendar, the new draw is taken alone.
    if (held && last && world_.calendar.issuesUntil(*held, *last) > 1) {
        return askKey(Step::CatchUpKey);
    }
    takeArrived({});
}

void SimulatedClient::onCatchUp(const Answer& answer) {
    draws::DrawTable table;
    if (const Failure failure = world_.wire.readTable(answer, table); failure != Failure::None) {
        fail(failure);
        return takeArrived({});
    }
    const auto held = world_.calendar.issueFromTexts(pair_.latest.date, pair_.latest.sequence);
    const auto last = world_.calendar.issueFromTexts(arrived_.latest.date, arrived_.latest.sequence);
    // The map puts the rows in issue order whatever order the table has, and keeps the first of
    // any duplicates.
    std::map<draws::Issue, draws::DrawRecord> between;
    for (const auto& row : table) {
        draws::DrawRecord record = draws::recordFromRow(row);
        const auto issue = world_.calendar.issueFromTexts(record.date, record.sequence);
        // Both ends are left out: the held draw is already known, and takeArrived() adds the
        // newest itself.
        if (issue && held && last && *held < *issue && *issue < *last) {
            between.emplace(*issue, std::move(record));
        }
    }
    std::vector<draws::DrawRecord> records;
    for (auto& entry : between) {
        records.push_back(std::move(entry.second));
    }
    takeArrived(std::move(records));
}

// Takes the missed draws, oldest first, and then the newest, all with one time, since the client
// comes to hold them together.
void SimulatedClient::takeArrived(std::vector<draws::DrawRecord> between) {
    const int64_t nowMs = ExchangeLoop::nowUnixMs();
    between.push_back(arrived_.latest);
    for (const auto& record : between) {
        world_.tally.held(record.issueNumber(), record.result, nowMs);
    }
    // The pair and the next draw's time must be set before endPoll(), which schedules the next
    // poll from them.
    pair_ = arrived_;
    nextDrawUnix_ = draws::lotteryTimeToUnix(pair_.next.time, world_.calendar.utcOffsetMinutes()).value_or(0);
    endPoll();
}

} // namespace burst
