/*
 * Runs one lottery over a DrawStore: it makes draws as they fall due, or admits relayed rows
 * through the door, and publishes a snapshot of the newest draw and the next due time. Opening
 * restores the newest draws and, for a server that makes draws, chooses and saves a schedule and
 * catches up. From then on tick() is the recurring step, while drawNow() and admitAnswer() add
 * draws on request. Changes pass through restoreNewest() and then publish(), under drawMutex_ once
 * the lottery is open; readers take the snapshot without that mutex.
 */
#include "server/lottery/lottery.h"

#include "server/log_line.h"
#include "server/publish/metrics.h"
#include "server/secure_random.h"
#include "server/whole_number.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace server {
namespace {

// Limits the memory and the time the write lock is held in a long catch-up: 25,000 missing draws
// go in as 10,000, 10,000 and 5,000.
constexpr size_t kDrawsPerTransaction = 10'000;
constexpr int kResultDigits = 5;

// Keys of the schedule in the store's settings.
constexpr const char* kIntervalKey = kIntervalSettingKey;
constexpr const char* kAnchorIssueKey = "anchorIssue";
constexpr const char* kAnchorUnixKey = "anchorUnix";

// Gives nothing for a missing setting as well as for text that is not a whole number, so the
// caller has one case to handle.
std::optional<int64_t> readWhole(const std::optional<std::string>& text) {
    return text ? readWholeNumber(*text, INT64_MIN, INT64_MAX) : std::nullopt;
}

std::optional<draws::Issue> readIssue(const draws::LotteryCalendar& calendar,
                                      const std::optional<std::string>& number) {
    return number ? calendar.issueFromNumber(*number) : std::nullopt;
}

// The schedule the store was drawing on when it asks for the same pace, otherwise a new one that
// continues after the newest stored issue.
DrawSchedule chooseSchedule(DrawStore& store, const LotterySettings& settings,
                            const draws::LotteryCalendar& calendar, const std::optional<draws::Issue>& newest,
                            int64_t nowUnix) {
    if (settings.intervalSeconds <= 0) {
        return DrawSchedule::daily(calendar);
    }
    const auto storedInterval = readWhole(store.setting(kIntervalKey));
    const auto anchor = readIssue(calendar, store.setting(kAnchorIssueKey));
    const auto anchorUnix = readWhole(store.setting(kAnchorUnixKey));
    // The anchor fits only the pace it was saved with; another interval would move the due times
    // of all issues counted from it. A missing setting never equals the wanted interval.
    if (storedInterval == settings.intervalSeconds && anchor && anchorUnix) {
        return DrawSchedule::paced(settings.intervalSeconds, *anchor, *anchorUnix, calendar);
    }
    // The next issue falls due one interval from now, so a change of pace causes no burst of
    // overdue draws.
    if (newest) {
        return DrawSchedule::paced(settings.intervalSeconds, calendar.next(*newest),
                                   nowUnix + settings.intervalSeconds, calendar);
    }
    // First start: the history is already due, its newest draw now and today's issue 060; a day of
    // fewer than 60 issues is drawn whole, its last issue now.
    constexpr int kTodaysDraws = 60;
    const draws::Issue first{draws::localDay(nowUnix, settings.utcOffsetMinutes) -
                                 std::chrono::days{settings.pacedHistoryDays},
                             1};
    // With 2 history days of 120 issues this is 2 * 120 + 60 = 300 draws. The first is due at the
    // anchor itself, so the anchor lies 299 intervals back and the 300th is due exactly now.
    const int64_t historyDraws = int64_t{settings.pacedHistoryDays} * calendar.issuesPerDay() +
                                 std::min(kTodaysDraws, calendar.issuesPerDay());
    return DrawSchedule::paced(settings.intervalSeconds, first,
                               nowUnix - (historyDraws - 1) * settings.intervalSeconds, calendar);
}

} // namespace

// The daily schedule holds until open() chooses another; a lottery that makes no draws keeps it.
Lottery::Lottery(std::unique_ptr<DrawStore> store, LotterySettings settings, const clocks::Clock& clock)
    : store_(std::move(store)), settings_(std::move(settings)),
      calendar_(settings_.timetable, settings_.utcOffsetMinutes),
      door_(*store_, calendar_,
            DrawDoor::Rules{settings_.sourceNames, settings_.agree, settings_.acceptGenerated}),
      schedule_(DrawSchedule::daily(calendar_)), clock_(&clock) {
    // The imports already stored are the baseline, so the admitted figure grows just by those that
    // arrive while the server runs.
    importedSeen_ = store_->countOf(DrawOrigin::Imported).value_or(0);
}

std::unique_ptr<Lottery> Lottery::open(const std::string& databasePath, const LotterySettings& settings,
                                       const clocks::Clock& clock, std::string& error) {
    auto store = DrawStore::open(databasePath, error);
    if (!store) {
        return nullptr;
    }
    // One reading of the clock serves the choice of schedule and the catch-up, so a first paced
    // start finds its last history draw due at exactly this moment.
    const int64_t nowUnix = clock.unixSeconds();
    std::unique_ptr<Lottery> lottery(new Lottery(std::move(store), settings, clock));
    if (!lottery->restoreNewest(error)) {
        return nullptr;
    }
    if (!settings.makesDraws) {
        lottery->publish();
        return lottery;
    }
    // Needs newestIssue_, so restoreNewest() must have run before.
    lottery->schedule_ =
        chooseSchedule(*lottery->store_, settings, lottery->calendar_, lottery->newestIssue_, nowUnix);
    if (!lottery->fitsSchedule(nowUnix, databasePath, error)) {
        return nullptr;
    }
    std::lock_guard lock(lottery->drawMutex_);
    // The schedule is saved before any draw is made: if the catch-up is cut short, the next start
    // goes on from the same anchor.
    if (!lottery->saveSchedule(error) || !lottery->catchUp(nowUnix, error)) {
        return nullptr;
    }
    lottery->publish();
    return lottery;
}

// Issues made at the demonstration pace run ahead of the calendar; on the daily schedule such a store
// would make no draw until the calendar caught up, possibly for weeks.
bool Lottery::fitsSchedule(int64_t nowUnix, const std::string& databasePath, std::string& error) const {
    // An hour of leeway for a draw made ahead of its time. On the daily schedule a newest issue
    // due 3600 seconds from now still passes, and one due 3601 seconds from now is refused.
    constexpr int64_t kMostSecondsAhead = 3600;
    if (settings_.intervalSeconds > 0 || !newestIssue_ ||
        schedule_.dueUnix(*newestIssue_) <= nowUnix + kMostSecondsAhead) {
        return true;
    }
    error = "开奖数据库 " + databasePath + " 中最新一期 " + newest_.draw.issueNumber() +
            " 是以演示节奏开出的，远在今天的日程之后；请继续使用 --interval，或换一个数据库文件";
    return false;
}

// The highest issue number that may be shown. Where results come from outside, an issue counts
// once it is due within kMostSecondsEarly; stored draws beyond that stay hidden. A server that
// makes or accepts generated draws has no bound, since those may run ahead of the calendar.
std::optional<std::string> Lottery::newestBound(int64_t nowUnix) const {
    if (settings_.makesDraws || settings_.acceptGenerated) {
        return std::nullopt;
    }
    return calendar_.latestDueAt(nowUnix + kMostSecondsEarly).number();
}

// Loads the two newest visible draws into newest_ and previous_. Callers hold drawMutex_ once the
// lottery is open and publish afterwards.
bool Lottery::restoreNewest(std::string& error) {
    std::vector<StoredDraw> latest;
    const auto bound = newestBound(now());
    if (!store_->newest(2, latest, error, bound)) {
        return false;
    }
    // Set only after the read succeeded, so after a failure tick() still sees a different bound
    // and tries again.
    boundShown_ = bound;
    // An empty store is no error; the members are left as they are, which at opening means no
    // newest issue.
    if (latest.empty()) {
        return true;
    }
    const draws::DrawRecord& newest = latest[0].draw;
    // The stored sequence must exist in the current timetable; a database filled under a longer
    // one is refused, as no next issue could be worked out.
    const auto newestIssue = calendar_.issueFromTexts(newest.date, newest.sequence);
    if (!newestIssue) {
        error = "开奖数据库中最新一期的期号无法识别：" + newest.issueNumber() + "（开奖时间表每天 " +
                std::to_string(calendar_.issuesPerDay()) + " 期）";
        return false;
    }
    newestIssue_ = newestIssue;
    newest_ = latest[0];
    previous_ = latest.size() > 1 ? latest[1].draw : draws::DrawRecord{};
    return true;
}

bool Lottery::saveSchedule(std::string& error) {
    // Saved for the daily schedule too, as 0: the key's presence tells the store that draws were
    // made here. Anchor settings from an earlier pace may stay behind, and chooseSchedule() passes
    // over them because 0 matches no paced interval.
    if (!store_->setSetting(kIntervalKey, std::to_string(schedule_.intervalSeconds()), error)) {
        return false;
    }
    if (!schedule_.isPaced()) {
        return true;
    }
    return store_->setSetting(kAnchorIssueKey, schedule_.anchor().number(), error) &&
           store_->setSetting(kAnchorUnixKey, std::to_string(schedule_.anchorUnix()), error);
}

// Where an empty store begins: at the anchor when paced, otherwise at issue 1 of the day
// dailyHistoryDays before today in the lottery's local time.
draws::Issue Lottery::firstIssue(int64_t nowUnix) const {
    if (schedule_.isPaced()) {
        return schedule_.anchor();
    }
    return draws::Issue{draws::localDay(nowUnix, settings_.utcOffsetMinutes) -
                            std::chrono::days{settings_.dailyHistoryDays},
                        1};
}

// Builds a record without storing it. `drawnUnix` is the due time in a catch-up and the present
// moment for a draw on request.
std::optional<draws::DrawRecord> Lottery::makeDraw(const draws::Issue& issue, int64_t drawnUnix,
                                                   std::string& error) const {
    draws::DrawRecord record;
    record.date = issue.dateText();
    record.sequence = issue.sequenceText();
    record.time = draws::localTimeText(drawnUnix, settings_.utcOffsetMinutes);
    const auto result = randomText(kResultDigits, "0123456789");
    const auto seedBase = randomSeedBase();
    // Both values are required; without either, no record is made and nothing weaker takes its
    // place.
    if (!result || !seedBase) {
        error = "随机数来源不可用";
        return std::nullopt;
    }
    record.result = *result;
    record.seedBase = *seedBase;
    return record;
}

// Passes the made draws through the door, counts them and reloads the newest. An empty batch
// succeeds without touching the store.
bool Lottery::keep(const std::vector<draws::DrawRecord>& made, std::string& error) {
    if (made.empty()) {
        return true;
    }
    const Admission admission = door_.admitOwn(made, now());
    if (!admission.ok) {
        error = admission.error;
        return false;
    }
    count(admission);
    // Read back rather than taken from `made`: another process may have stored one of these issues
    // first, and the stored draw is the one every answer must show.
    return restoreNewest(error);
}

// Makes each issue from the next one up to the last that is due, dating each by its own due time.
// Callers hold drawMutex_, so two threads cannot make the same issues.
bool Lottery::catchUp(int64_t nowUnix, std::string& error) {
    draws::Issue issue = nextIssue(nowUnix);
    std::vector<draws::DrawRecord> made;
    while (schedule_.dueUnix(issue) <= nowUnix) {
        auto record = makeDraw(issue, schedule_.dueUnix(issue), error);
        if (!record) {
            // `error` already says why the draw failed, so a second failure must not overwrite it.
            std::string ignored; // the draws made before the failure are still kept
            keep(made, ignored);
            return false;
        }
        made.push_back(std::move(*record));
        // A full batch is stored and cleared here; the call after the loop stores the rest, which
        // may be empty.
        if (made.size() == kDrawsPerTransaction) {
            if (!keep(made, error)) {
                return false;
            }
            made.clear();
        }
        issue = calendar_.next(issue);
    }
    return keep(made, error);
}

// The issue after the newest stored one. Without any, a server that makes draws starts at its
// first issue, and one that waits for them names the issue after the latest due.
draws::Issue Lottery::nextIssue(int64_t nowUnix) const {
    if (newestIssue_) {
        return calendar_.next(*newestIssue_);
    }
    return settings_.makesDraws ? firstIssue(nowUnix) : calendar_.next(schedule_.latestDueAt(nowUnix));
}

// Fills a new snapshot completely before swapping it in, so a reader never sees a newest draw
// beside another draw's next issue. It reads newest_ and previous_, so callers hold drawMutex_
// once the lottery is open.
void Lottery::publish() {
    auto snapshot = std::make_shared<LotterySnapshot>();
    const draws::Issue next = nextIssue(now());
    snapshot->pair.latest = newest_.draw;
    snapshot->previous = previous_;
    snapshot->newestIssue = newestIssue_;
    snapshot->newestOrigin = newest_.provenance.origin;
    snapshot->nextDueUnix = schedule_.dueUnix(next);
    snapshot->pair.next.date = next.dateText();
    snapshot->pair.next.sequence = next.sequenceText();
    snapshot->pair.next.time = draws::localTimeText(snapshot->nextDueUnix, settings_.utcOffsetMinutes);
    snapshot_.store(std::move(snapshot));
}

bool Lottery::makeDueDraws(std::string& error) {
    // The snapshot answers the common case without taking the mutex. If another thread draws in
    // between, catchUp() finds nothing due any more.
    if (!settings_.makesDraws || now() < current()->nextDueUnix) {
        return true;
    }
    std::lock_guard lock(drawMutex_);
    const bool ok = catchUp(now(), error);
    // Published after a failure too, because earlier batches of the catch-up may have been stored.
    publish();
    return ok;
}

void Lottery::tick() {
    // Comes first, so draws stored by another process are known before this one decides what is
    // due.
    refreshFromStore();
    std::string error;
    const bool drawn = makeDueDraws(error);
    // Logs only when the state changes: one line when storing starts to fail and one when it works
    // again, not one per tick.
    if (!drawn && !drawFailing_) {
        logLine(stderr, "lottery-server：开奖暂未存入（" + error + "），每半秒重试");
    } else if (drawn && drawFailing_) {
        logLine(stdout, "lottery-server：开奖已存入，最新一期 " + current()->pair.latest.issueNumber());
    }
    drawFailing_ = !drawn;
    const std::optional<std::string> bound = newestBound(now());
    {
        std::lock_guard lock(drawMutex_); // a relay's thread restores the newest draws too
        // The bound rises as time passes, so a draw stored early can become visible without any
        // change in the store.
        if (bound != boundShown_) {
            if (!restoreNewest(error)) {
                logLine(stderr, "lottery-server：读取开奖数据库失败：" + error);
            }
            publish();
        }
    }
    warnIfLate();
}

// Overdue issues are drawn first, so the one drawn here is the next that is not due yet. At a pace
// of 10 seconds, an issue due in 7 is drawn now and the one after it falls due 10 seconds from
// now. The daily schedule keeps its times.
bool Lottery::drawNow(std::string& error) {
    if (!settings_.makesDraws) {
        error = "本服务器不开奖，开奖结果只来自外部";
        return false;
    }
    std::lock_guard lock(drawMutex_);
    const int64_t nowUnix = now();
    bool ok = catchUp(nowUnix, error);
    if (ok) {
        const draws::Issue issue = nextIssue(nowUnix);
        auto record = makeDraw(issue, nowUnix, error);
        ok = record && keep({*record}, error);
        if (ok) {
            // The anchor moves only once the draw is stored, and is saved at once so that a
            // restart continues from the same point.
            schedule_.moveOn(issue, nowUnix);
            ok = saveSchedule(error);
        }
    }
    publish();
    return ok;
}

// `source` is an index into settings_.sourceNames. The door judges the rows before drawMutex_ is
// taken, so a long answer does not hold up drawing meanwhile.
Admission Lottery::admitAnswer(size_t source, const std::vector<draws::FeedRow>& rows) {
    Admission admission = door_.admitAnswer(source, rows, now());
    const std::string& name = settings_.sourceNames.at(source);
    for (const RefusedDraw& refused : admission.refused) {
        // A source may send the same refused row in answer after answer; it is logged and counted
        // the first time.
        if (refused.firstSeen) {
            logLine(stderr, "lottery-server：转发 " + name + "：" + refusalText(refused));
            // The counter pointers stay null until registerFigures() has run.
            if (Counter* counter = refusedCounters_[static_cast<size_t>(refused.cause)]) {
                counter->add();
            }
        }
    }
    if (admission.admittedCount() > 0) {
        count(admission);
        std::lock_guard lock(drawMutex_);
        // Compared before restoreNewest() moves the newest draw. With 20170204053 as newest,
        // admitting 050 raises the revision, while 054 merely extends the history and does not.
        if (admission.oldestAdmitted <= newest_.draw.issueNumber()) {
            ++historyRevision_; // a gap behind the newest draw filled
        }
        std::string error;
        if (!restoreNewest(error)) {
            logLine(stderr, "lottery-server：读取开奖数据库失败：" + error);
        }
        publish();
    }
    return admission;
}

void Lottery::count(const Admission& admission) {
    for (size_t origin = 0; origin < admission.admitted.size(); ++origin) {
        // Both arrays are indexed by the number of the DrawOrigin value, so they must keep the
        // same order.
        if (admittedCounters_[origin] != nullptr) {
            admittedCounters_[origin]->add(admission.admitted[origin]);
        }
    }
}

void Lottery::refreshFromStore() {
    if (!store_->changedElsewhere()) {
        return;
    }
    std::lock_guard lock(drawMutex_);
    ++historyRevision_; // what another process stored is not known: it may lie anywhere
    std::string error;
    if (!restoreNewest(error)) {
        logLine(stderr, "lottery-server：读取开奖数据库失败：" + error);
    }
    publish();
    // Draws an import stored meanwhile count as admitted here too.
    const int64_t imported = store_->countOf(DrawOrigin::Imported).value_or(importedSeen_);
    // A failed count falls back to importedSeen_ and so adds nothing; the draws it missed are
    // added after a later successful count.
    if (imported > importedSeen_ && admittedCounters_[static_cast<size_t>(DrawOrigin::Imported)] != nullptr) {
        admittedCounters_[static_cast<size_t>(DrawOrigin::Imported)]->add(
            static_cast<uint64_t>(imported - importedSeen_));
    }
    importedSeen_ = imported;
}

// The due time, by the calendar, of the issue waited for: the one after the newest, often still
// ahead, or with no draws at all the latest that is already due.
int64_t Lottery::awaitedDueUnix(const LotterySnapshot& snapshot, int64_t nowUnix) const {
    const draws::Issue awaited =
        snapshot.newestIssue ? calendar_.next(*snapshot.newestIssue) : calendar_.latestDueAt(nowUnix);
    return calendar_.dueUnix(awaited);
}

// A server that makes draws measures against its own schedule, one with sources against the
// calendar, and one with neither waits for nothing and is never late. An issue not due yet gives
// 0.
int64_t Lottery::secondsLate() const {
    const auto snapshot = current();
    const int64_t nowUnix = now();
    if (settings_.makesDraws) {
        return std::max<int64_t>(0, nowUnix - snapshot->nextDueUnix);
    }
    if (settings_.sourceNames.empty()) {
        return 0;
    }
    return std::max<int64_t>(0, nowUnix - awaitedDueUnix(*snapshot, nowUnix));
}

// Time until the awaited issue is due: 90 seconds ahead gives 90000, and 5 seconds overdue gives
// -5000, so callers must expect negative values. Generated draws need not follow the calendar, so
// with those accepted there is nothing to wait for.
int64_t Lottery::relayWaitMs() const {
    if (settings_.acceptGenerated) {
        return 0;
    }
    constexpr int64_t kMsPerSecond = 1000;
    const int64_t nowUnix = now();
    return (awaitedDueUnix(*current(), nowUnix) - nowUnix) * kMsPerSecond;
}

bool Lottery::drawsMadeUp() const {
    const auto snapshot = current();
    return settings_.makesDraws || (snapshot->newestIssue && snapshot->newestOrigin == DrawOrigin::Generated);
}

void Lottery::warnIfLate() {
    const int64_t late = secondsLate();
    // The limit itself is still in time: with 60 allowed, 60 seconds stay silent and 61 warn.
    if (late <= settings_.lateAfterSeconds) {
        return;
    }
    const auto snapshot = current();
    // Must name the same issue that secondsLate() measured, so the cases here follow the ones
    // there.
    const std::string awaited = settings_.makesDraws    ? snapshot->pair.next.issueNumber()
                                : snapshot->newestIssue ? calendar_.next(*snapshot->newestIssue).number()
                                                        : calendar_.latestDueAt(now()).number();
    // One warning per awaited issue; the next comes when a different issue is late.
    if (awaited == lateWarned_) {
        return;
    }
    lateWarned_ = awaited;
    logLine(stderr, "lottery-server：第 " + awaited + " 期已过开奖时间 " + std::to_string(late) +
                        " 秒仍未收到（--late-after " + std::to_string(settings_.lateAfterSeconds) + "）");
}

bool Lottery::recentDraws(int count, std::vector<draws::DrawRecord>& out, std::string& error) {
    // The bound is worked out for this moment, by the same rule as for the snapshot, so the list
    // does not show a draw that is still held back.
    return store_->newest(count, out, error, newestBound(now()));
}

bool Lottery::drawsOfDate(const std::string& compactDate, std::vector<draws::DrawRecord>& out,
                          std::string& error) {
    return store_->ofDate(compactDate, out, error);
}

bool Lottery::recentDraws(int count, std::vector<StoredDraw>& out, std::string& error) {
    return store_->newest(count, out, error, newestBound(now()));
}

bool Lottery::drawsOfDate(const std::string& compactDate, std::vector<StoredDraw>& out, std::string& error) {
    return store_->ofDate(compactDate, out, error);
}

// Keeps pointers to the counters and hands `this` to the callbacks, so the metrics must outlive
// the lottery's counting, and the lottery must outlive the scrapes.
void Lottery::registerFigures(Metrics& metrics) {
    for (const DrawOrigin origin : {DrawOrigin::Generated, DrawOrigin::Imported, DrawOrigin::Relayed}) {
        admittedCounters_[static_cast<size_t>(origin)] = &metrics.counter(
            "lottery_draws_admitted_total", "Draws admitted since the server started, by origin.",
            {{"origin", std::string(originName(origin))}});
    }
    for (const Refusal cause : kRefusals) {
        refusedCounters_[static_cast<size_t>(cause)] =
            &metrics.counter("lottery_rows_refused_total",
                             "Relayed rows set aside, by cause; each counted once while its source sends it.",
                             {{"cause", std::string(refusalName(cause))}});
    }
    metrics.readAtScrape("lottery_disputes_open", "Issues on which the sources or the store disagree.",
                         [this] { return static_cast<double>(door_.openDisputes()); });
    metrics.readAtScrape("lottery_newest_draw_issue", "The newest draw's issue number (date and sequence).",
                         [this] {
                             // Taken once, so the check and the number come from the same snapshot
                             // even when a draw is published in between.
                             const auto snapshot = current();
                             // An eleven-digit number such as 20170204053 is far below 2^53, so a
                             // double holds it exactly.
                             return snapshot->newestIssue ? std::stod(snapshot->newestIssue->number()) : 0.0;
                         });
    metrics.readAtScrape(
        "lottery_newest_draw_age_seconds", "Seconds since the newest draw was drawn.", [this] {
            const auto drawn =
                draws::lotteryTimeToUnix(current()->pair.latest.time, settings_.utcOffsetMinutes);
            // A draw time later than the clock, or one that cannot be read, gives 0 and not a
            // negative age.
            return drawn ? static_cast<double>(std::max<int64_t>(0, now() - *drawn)) : 0.0;
        });
    metrics.readAtScrape(
        "lottery_draw_late_seconds",
        "Seconds since the oldest due draw that is not here fell due; 0 when none is missing.",
        [this] { return static_cast<double>(secondsLate()); });
}

} // namespace server
