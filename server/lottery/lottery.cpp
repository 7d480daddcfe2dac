#include "server/lottery/lottery.h"

#include "server/secure_random.h"
#include "server/whole_number.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace server {
namespace {

constexpr size_t kDrawsPerTransaction = 10'000;
constexpr int kResultDigits = 5;

// Keys of the schedule in the store's settings.
constexpr const char* kIntervalKey = "intervalSeconds";
constexpr const char* kAnchorIssueKey = "anchorIssue";
constexpr const char* kAnchorUnixKey = "anchorUnix";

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
    if (storedInterval == settings.intervalSeconds && anchor && anchorUnix) {
        return DrawSchedule::paced(settings.intervalSeconds, *anchor, *anchorUnix, calendar);
    }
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
    const int64_t historyDraws = int64_t{settings.pacedHistoryDays} * calendar.issuesPerDay() +
                                 std::min(kTodaysDraws, calendar.issuesPerDay());
    return DrawSchedule::paced(settings.intervalSeconds, first,
                               nowUnix - (historyDraws - 1) * settings.intervalSeconds, calendar);
}

} // namespace

Lottery::Lottery(std::unique_ptr<DrawStore> store, LotterySettings settings, const clocks::Clock& clock)
    : store_(std::move(store)), settings_(std::move(settings)),
      calendar_(settings_.timetable, settings_.utcOffsetMinutes), schedule_(DrawSchedule::daily(calendar_)),
      clock_(&clock) {}

std::unique_ptr<Lottery> Lottery::open(const std::string& databasePath, const LotterySettings& settings,
                                       const clocks::Clock& clock, std::string& error) {
    auto store = DrawStore::open(databasePath, error);
    if (!store) {
        return nullptr;
    }
    const int64_t nowUnix = clock.unixSeconds();
    std::unique_ptr<Lottery> lottery(new Lottery(std::move(store), settings, clock));
    if (!lottery->restoreNewest(error)) {
        return nullptr;
    }
    if (!settings.makesDraws) {
        lottery->publish();
        return lottery;
    }
    lottery->schedule_ =
        chooseSchedule(*lottery->store_, settings, lottery->calendar_, lottery->newestIssue_, nowUnix);
    if (!lottery->fitsSchedule(nowUnix, databasePath, error)) {
        return nullptr;
    }
    std::lock_guard lock(lottery->drawMutex_);
    if (!lottery->saveSchedule(error) || !lottery->catchUp(nowUnix, error)) {
        return nullptr;
    }
    lottery->publish();
    return lottery;
}

// Issues made at the demonstration pace run ahead of the calendar; on the daily schedule such a store
// would make no draw until the calendar caught up, possibly for weeks.
bool Lottery::fitsSchedule(int64_t nowUnix, const std::string& databasePath, std::string& error) const {
    constexpr int64_t kMostSecondsAhead = 3600;
    if (settings_.intervalSeconds > 0 || !newestIssue_ ||
        schedule_.dueUnix(*newestIssue_) <= nowUnix + kMostSecondsAhead) {
        return true;
    }
    error = "开奖数据库 " + databasePath + " 中最新一期 " + newest_.issueNumber() +
            " 是以演示节奏开出的，远在今天的日程之后；请继续使用 --interval，或换一个数据库文件";
    return false;
}

bool Lottery::restoreNewest(std::string& error) {
    std::vector<draws::DrawRecord> latest;
    if (!store_->newest(2, latest, error)) {
        return false;
    }
    if (latest.empty()) {
        return true;
    }
    const auto newestIssue = calendar_.issueFromTexts(latest[0].date, latest[0].sequence);
    if (!newestIssue) {
        error = "开奖数据库中最新一期的期号无法识别：" + latest[0].issueNumber() + "（开奖时间表每天 " +
                std::to_string(calendar_.issuesPerDay()) + " 期）";
        return false;
    }
    newestIssue_ = newestIssue;
    newest_ = latest[0];
    previous_ = latest.size() > 1 ? latest[1] : draws::DrawRecord{};
    return true;
}

bool Lottery::saveSchedule(std::string& error) {
    if (!store_->setSetting(kIntervalKey, std::to_string(schedule_.intervalSeconds()), error)) {
        return false;
    }
    if (!schedule_.isPaced()) {
        return true;
    }
    return store_->setSetting(kAnchorIssueKey, schedule_.anchor().number(), error) &&
           store_->setSetting(kAnchorUnixKey, std::to_string(schedule_.anchorUnix()), error);
}

draws::Issue Lottery::firstIssue(int64_t nowUnix) const {
    if (schedule_.isPaced()) {
        return schedule_.anchor();
    }
    return draws::Issue{draws::localDay(nowUnix, settings_.utcOffsetMinutes) -
                            std::chrono::days{settings_.dailyHistoryDays},
                        1};
}

std::optional<draws::DrawRecord> Lottery::makeDraw(const draws::Issue& issue, int64_t drawnUnix,
                                                   std::string& error) const {
    draws::DrawRecord record;
    record.date = issue.dateText();
    record.sequence = issue.sequenceText();
    record.time = draws::localTimeText(drawnUnix, settings_.utcOffsetMinutes);
    const auto result = randomText(kResultDigits, "0123456789");
    const auto seedBase = randomSeedBase();
    if (!result || !seedBase) {
        error = "随机数来源不可用";
        return std::nullopt;
    }
    record.result = *result;
    record.seedBase = *seedBase;
    return record;
}

bool Lottery::keep(const std::vector<draws::DrawRecord>& made, std::string& error) {
    if (made.empty()) {
        return true;
    }
    // Read back rather than taken from `made`: another process may have stored one of these issues
    // first, and the stored draw is the one every answer must show.
    return store_->add(made, error) && restoreNewest(error);
}

bool Lottery::catchUp(int64_t nowUnix, std::string& error) {
    draws::Issue issue = nextIssue(nowUnix);
    std::vector<draws::DrawRecord> made;
    while (schedule_.dueUnix(issue) <= nowUnix) {
        auto record = makeDraw(issue, schedule_.dueUnix(issue), error);
        if (!record) {
            std::string ignored; // the draws made before the failure are still kept
            keep(made, ignored);
            return false;
        }
        made.push_back(std::move(*record));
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

draws::Issue Lottery::nextIssue(int64_t nowUnix) const {
    if (newestIssue_) {
        return calendar_.next(*newestIssue_);
    }
    return settings_.makesDraws ? firstIssue(nowUnix) : calendar_.next(schedule_.latestDueAt(nowUnix));
}

void Lottery::publish() {
    auto snapshot = std::make_shared<LotterySnapshot>();
    const draws::Issue next = nextIssue(now());
    snapshot->pair.latest = newest_;
    snapshot->previous = previous_;
    snapshot->nextDueUnix = schedule_.dueUnix(next);
    snapshot->pair.next.date = next.dateText();
    snapshot->pair.next.sequence = next.sequenceText();
    snapshot->pair.next.time = draws::localTimeText(snapshot->nextDueUnix, settings_.utcOffsetMinutes);
    snapshot_.store(std::move(snapshot));
}

std::shared_ptr<const LotterySnapshot> Lottery::current() {
    auto snapshot = snapshot_.load();
    if (!settings_.makesDraws || now() < snapshot->nextDueUnix) {
        return snapshot; // an overdue issue of a lottery that makes no draws waits for its draw
    }
    std::lock_guard lock(drawMutex_);
    const int64_t nowUnix = now();
    if (nowUnix < snapshot_.load()->nextDueUnix) {
        return snapshot_.load(); // another thread made the draws while this one waited
    }
    std::string error;
    const bool ok = catchUp(nowUnix, error);
    publish();
    if (!ok) {
        std::fprintf(stderr, "开奖失败：%s\n", error.c_str());
    }
    return snapshot_.load();
}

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
            schedule_.moveOn(issue, nowUnix);
            ok = saveSchedule(error);
        }
    }
    publish();
    return ok;
}

bool Lottery::addDraws(const std::vector<draws::DrawRecord>& records, AddReport& report, std::string& error) {
    std::lock_guard lock(drawMutex_);
    const std::string newestBefore = newest_.issueNumber();
    if (!store_->addNew(records, report, error)) {
        return false;
    }
    if (report.added > 0 && report.oldestAdded <= newestBefore) {
        ++historyRevision_;
    }
    const bool ok = report.added == 0 || restoreNewest(error);
    publish();
    return ok;
}

void Lottery::refreshFromStore() {
    if (!store_->changedElsewhere()) {
        return;
    }
    std::lock_guard lock(drawMutex_);
    ++historyRevision_; // what another process stored is not known: it may lie anywhere
    std::string error;
    if (!restoreNewest(error)) {
        std::fprintf(stderr, "读取开奖数据库失败：%s\n", error.c_str());
    }
    publish();
}

int64_t Lottery::secondsLate() {
    const auto snapshot = current();
    return std::max<int64_t>(0, now() - snapshot->nextDueUnix);
}

bool Lottery::recentDraws(int count, std::vector<draws::DrawRecord>& out, std::string& error) {
    return store_->newest(count, out, error);
}

bool Lottery::drawsOfDate(const std::string& compactDate, std::vector<draws::DrawRecord>& out,
                          std::string& error) {
    return store_->ofDate(compactDate, out, error);
}

} // namespace server
