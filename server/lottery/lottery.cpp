/*
 * Runs a lottery by bringing draws in through the door, reading the newest back through the view
 * and publishing a snapshot that the lateness and waiting questions answer from. Draws arrive from
 * the maker by way of keep(), from a relay's answer by way of admitAnswer(), or from another
 * process, which refreshFromStore() notices. drawMutex_ keeps these paths from changing newest_ at
 * the same time once the lottery is open. The order is store, then restore, then publish, and
 * open() goes through it before handing the lottery out.
 */
#include "server/lottery/lottery.h"

#include "server/log_line.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace server {
namespace {

constexpr int64_t kMsPerSecond = 1000;
// An answer's refusals logged line by line; the rest are counted in one line.
constexpr size_t kMostRefusalLines = 20;

// Made-up draws run at their own pace (a demonstration's runs ahead of the calendar) and are seen when
// made; a lottery of real draws shows each once it is due.
SightRule sightOf(const LotterySettings& settings, const draws::LotteryCalendar& calendar,
                  const clocks::Clock& clock) {
    const bool ownPace = settings.mode == LotteryMode::MakesDraws ||
                         (settings.mode == LotteryMode::Relays && settings.relay.acceptGenerated);
    return ownPace ? SightRule::everything() : SightRule::dueBy(calendar, clock);
}

void logReadFailure(const std::string& error) {
    logLine(stderr, "lottery-server：读取开奖数据库失败：" + error);
}

} // namespace

// The initializers lean on the order in which the members are declared: the door needs the store,
// the settings and the calendar, and the figures need the view. `settings` has been moved from by
// then, so the later ones read settings_.
Lottery::Lottery(std::unique_ptr<DrawStore> store, std::unique_ptr<DrawView> view, LotterySettings settings,
                 const clocks::Clock& clock)
    : store_(std::move(store)), view_(std::move(view)), settings_(std::move(settings)),
      calendar_(settings_.timetable, settings_.utcOffsetMinutes), door_(*store_, calendar_, settings_.relay),
      sourceClocks_(settings_.relay.sourceNames), clock_(&clock),
      figures_(view_->countOf(DrawOrigin::Imported).value_or(0)), newest_(calendar_) {}

base::Result<std::unique_ptr<Lottery>>
Lottery::open(const std::string& databasePath, const LotterySettings& settings, const clocks::Clock& clock) {
    // The store comes before the view because it creates the database and brings its schema up to
    // date, which a read-only connection cannot do.
    auto store = DrawStore::open(databasePath, settings.store);
    if (!store) {
        return store.failure();
    }
    const draws::LotteryCalendar calendar(settings.timetable, settings.utcOffsetMinutes);
    auto view = DrawView::open(databasePath, sightOf(settings, calendar, clock), settings.store);
    if (!view) {
        return view.failure();
    }
    std::unique_ptr<Lottery> lottery(new Lottery(std::move(*store), std::move(*view), settings, clock));
    // The newest draw must be known before the maker opens, since the maker is given its issue and
    // catchUp() continues from it.
    if (auto restored = lottery->newest_.restore(*lottery->view_); !restored) {
        return restored.failure();
    }
    if (settings.mode == LotteryMode::Relays) {
        if (auto recalled = lottery->door_.recallEarlyWords(clock.unixSeconds()); !recalled) {
            return base::fail("开奖数据库 " + databasePath + " 不可用：" + recalled.error());
        }
    }
    if (settings.mode == LotteryMode::MakesDraws) {
        const int64_t nowUnix = clock.unixSeconds();
        auto maker = DrawMaker::open(*lottery->store_, settings.making, lottery->calendar_,
                                     lottery->newest_.issue(), nowUnix, databasePath);
        if (!maker) {
            return maker.failure();
        }
        std::lock_guard lock(lottery->drawMutex_);
        lottery->maker_ = std::move(*maker);
        if (auto caught = lottery->catchUp(nowUnix); !caught) {
            return caught.failure();
        }
    }
    // Needed in every mode: makeDueDraws(), secondsLate() and others dereference current() without
    // a check.
    lottery->publish();
    return lottery;
}

base::Result<void> Lottery::keep(const std::vector<draws::DrawRecord>& made) {
    if (made.empty()) {
        return base::ok();
    }
    const auto admission = door_.admitOwn(made, now());
    if (!admission) {
        return admission.failure();
    }
    figures_.countAdmitted(*admission);
    // Read back rather than taken from `made`: another process may have stored one of these issues
    // first, and the stored draw is the one every answer must show.
    return newest_.restore(*view_);
}

// The callback holds a bare `this` and takes no lock; it is passed only to maker calls made while
// drawMutex_ is held.
DrawMaker::Keep Lottery::keeper() {
    return [this](const std::vector<draws::DrawRecord>& made) { return keep(made); };
}

base::Result<void> Lottery::catchUp(int64_t nowUnix) {
    return maker_->catchUp(nextIssue(nowUnix), nowUnix, keeper());
}

// The stored newest issue decides whenever there is one, whatever the time. On an empty store a
// maker names its own first issue, and any other lottery expects the one after the latest due.
draws::Issue Lottery::nextIssue(int64_t nowUnix) const {
    if (const auto& newest = newest_.issue()) {
        return calendar_.next(*newest);
    }
    return maker_ ? maker_->firstIssue(nowUnix) : calendar_.next(calendar_.latestDueAt(nowUnix));
}

// A maker's schedule may run at another pace than the calendar, so its due times come from the
// schedule.
int64_t Lottery::dueUnix(const draws::Issue& issue) const {
    return maker_ ? maker_->schedule().dueUnix(issue) : calendar_.dueUnix(issue);
}

void Lottery::publish() {
    const draws::Issue next = nextIssue(now());
    newest_.publish(next, dueUnix(next));
}

// Publishes even when the read fails, so the next issue and its due time are still worked out from
// what newest_ holds.
void Lottery::restoreAndPublish() {
    if (auto restored = newest_.restore(*view_); !restored) {
        logReadFailure(restored.error());
    }
    publish();
}

base::Result<void> Lottery::makeDueDraws() {
    // The published snapshot answers this without the lock, so a tick with nothing due costs no
    // database work. The time is read again below because waiting for the lock may take a while.
    if (!maker_ || now() < current()->nextDueUnix) {
        return base::ok();
    }
    std::lock_guard lock(drawMutex_);
    auto caught = catchUp(now());
    publish();
    return caught;
}

void Lottery::tick() {
    // Comes first, so that draws another process stored are taken up before the next issue to make
    // is chosen. This call and makeDueDraws() lock drawMutex_ themselves and must stay outside the
    // block below, as the mutex is not recursive.
    refreshFromStore();
    const auto drawn = makeDueDraws();
    // Logs only when the state changes: three failing ticks and then a good one give one error
    // line and one line of recovery.
    if (!drawn && !drawFailing_) {
        logLine(stderr, "lottery-server：开奖暂未存入（" + drawn.error() + "），稍后重试");
    } else if (drawn && drawFailing_) {
        logLine(stdout, "lottery-server：开奖已存入，最新一期 " + current()->pair.latest.issueNumber());
    }
    drawFailing_ = !drawn;
    {
        std::lock_guard lock(drawMutex_); // a relay's thread restores the newest draws too
        if (newest_.sightMoved(*view_)) {
            restoreAndPublish();
        }
    }
    warnIfLate();
}

base::Result<void> Lottery::drawNow() {
    if (!maker_) {
        return base::fail("本服务器不开奖，开奖结果只来自外部");
    }
    std::lock_guard lock(drawMutex_);
    const int64_t nowUnix = now();
    // Overdue draws are made first, so the extra draw is the one after them; if that fails, no
    // extra draw is tried. nextIssue() is asked again afterwards because catching up moves
    // newest_.
    auto drawn = catchUp(nowUnix);
    if (drawn) {
        drawn = maker_->drawNow(nextIssue(nowUnix), nowUnix, keeper());
    }
    publish();
    return drawn;
}

// The refusals the source's previous answer did not carry: each counted, the first kMostRefusalLines
// logged line by line and the rest in one line by cause, so that no answer writes more than that.
void Lottery::logRefusals(size_t source, const Admission& admission) {
    const std::string prefix = "lottery-server：转发 " + settings_.relay.sourceNames.at(source) + "：";
    size_t logged = 0;
    // Indexed by the numeric value of the cause, so the values of Refusal must run from 0 and stay
    // below the size of kRefusals.
    std::array<size_t, kRefusals.size()> rest{};
    for (const RefusedDraw& refused : admission.refused) {
        if (!refused.firstSeen) {
            continue;
        }
        figures_.countRefused(refused.cause);
        // With 25 new refusals, 20 get a line each and the other 5 are added up by cause in one
        // closing line; with exactly 20 there is no closing line.
        if (logged < kMostRefusalLines) {
            logLine(stderr, prefix + refusalText(refused));
            ++logged;
        } else {
            ++rest[static_cast<size_t>(refused.cause)];
        }
    }
    std::string causes;
    size_t restCount = 0;
    for (const Refusal cause : kRefusals) {
        if (const size_t count = rest[static_cast<size_t>(cause)]; count > 0) {
            causes +=
                (causes.empty() ? "" : "、") + std::string(refusalName(cause)) + " " + std::to_string(count);
            restCount += count;
        }
    }
    if (restCount > 0) {
        logLine(stderr, prefix + "另有 " + std::to_string(restCount) + " 行未收（" + causes + "）");
    }
}

base::Result<Admission> Lottery::admitAnswer(size_t source, const std::vector<draws::FeedRow>& rows,
                                             std::optional<int64_t> answerDateUnix) {
    const int64_t nowUnix = now();
    // Noted before the door is asked, so the source's clock is recorded even when the store then
    // fails.
    sourceClocks_.heard(source, answerDateUnix, nowUnix);
    auto admission = door_.admitAnswer(source, rows, nowUnix, answerDateUnix);
    if (!admission) {
        return admission;
    }
    logRefusals(source, *admission);
    if (admission->admittedCount() > 0) {
        figures_.countAdmitted(*admission);
        std::lock_guard lock(drawMutex_);
        // Must run before restoreAndPublish(), while current() still shows the newest draw from
        // before this answer. With 20170204053 newest, an answer adding only 054 and 055 leaves
        // the revision alone, while one that also adds 050 moves it on.
        if (admission->oldestAdmitted <= current()->pair.latest.issueNumber()) {
            ++historyRevision_; // a gap behind the newest draw filled
        }
        restoreAndPublish();
    }
    return admission;
}

void Lottery::refreshFromStore() {
    if (!store_->changedElsewhere()) {
        // changedElsewhere() reports a change once, so whoever calls it has to do the refresh that
        // follows.
        return;
    }
    std::lock_guard lock(drawMutex_);
    ++historyRevision_; // what another process stored is not known: it may lie anywhere
    restoreAndPublish();
    figures_.countImported(view_->countOf(DrawOrigin::Imported));
}

draws::Issue Lottery::awaitedIssue(const LotterySnapshot& snapshot, int64_t nowUnix) const {
    // On an empty store this is the latest issue already due, not the one after it as in
    // nextIssue(), so a relay with no draws counts as late at once.
    return snapshot.newestIssue ? calendar_.next(*snapshot.newestIssue) : calendar_.latestDueAt(nowUnix);
}

int64_t Lottery::secondsLate() const {
    const auto snapshot = current();
    const int64_t nowUnix = now();
    switch (settings_.mode) {
    case LotteryMode::MakesDraws:
        // With a draw due at 1000, the answer is 12 at 1012 and 0 at 990.
        return std::max<int64_t>(0, nowUnix - snapshot->nextDueUnix);
    case LotteryMode::Relays:
        return std::max<int64_t>(0, nowUnix - calendar_.dueUnix(awaitedIssue(*snapshot, nowUnix)));
    case LotteryMode::Archive:
        return 0;
    }
    return 0;
}

int64_t Lottery::relayWaitMs() const {
    if (settings_.relay.acceptGenerated) {
        return 0;
    }
    const int64_t nowUnix = now();
    // Negative once the draw is overdue: due at 1000, the wait is 12000 at 988 and -3000 at 1003.
    return (calendar_.dueUnix(awaitedIssue(*current(), nowUnix)) - nowUnix) * kMsPerSecond;
}

bool Lottery::drawsMadeUp() const {
    const auto snapshot = current();
    return settings_.mode == LotteryMode::MakesDraws ||
           (snapshot->newestIssue && snapshot->newestOrigin == DrawOrigin::Generated);
}

void Lottery::warnIfLate() {
    const int64_t late = secondsLate();
    // The limit itself is still in time: at 300 seconds the warning comes from 301 on.
    if (late <= settings_.lateAfterSeconds) {
        return;
    }
    const auto snapshot = current();
    const std::string awaited = settings_.mode == LotteryMode::MakesDraws
                                    ? snapshot->pair.next.issueNumber()
                                    : awaitedIssue(*snapshot, now()).number();
    // Remembers the issue rather than a flag, so the same draw is not warned of on each tick but a
    // later one that is late gets its own warning.
    if (awaited == lateWarned_) {
        return;
    }
    lateWarned_ = awaited;
    logLine(stderr, "lottery-server：第 " + awaited + " 期已过开奖时间 " + std::to_string(late) +
                        " 秒仍未收到（--late-after " + std::to_string(settings_.lateAfterSeconds) + "）");
}

} // namespace server
