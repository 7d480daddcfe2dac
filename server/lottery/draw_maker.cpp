/*
 * Makes draws on a schedule and keeps that schedule across restarts. DrawMaker::open settles the
 * schedule from the stored settings, the newest stored issue and the clock, and saves it before
 * handing out a maker. After that catchUp makes what has fallen due and drawNow makes one draw at
 * once. Both hand their records to the caller's Keep, so nothing here stores a draw itself. The
 * schedule is the shared state, which drawNow moves and saves again.
 */
#include "server/lottery/draw_maker.h"

#include "server/secure_random.h"
#include "text/number.h"

#include <algorithm>

namespace server {
namespace {

constexpr size_t kDrawsPerTransaction = 10'000;
constexpr int kResultDigits = 5;

// Keys of the schedule in the store's settings.
constexpr const char* kIntervalKey = kIntervalSettingKey;
constexpr const char* kAnchorIssueKey = "anchorIssue";
constexpr const char* kAnchorUnixKey = "anchorUnix";

std::optional<int64_t> readWhole(const std::optional<std::string>& text) {
    return text ? text::readWholeNumber(*text, INT64_MIN, INT64_MAX) : std::nullopt;
}

std::optional<draws::Issue> readIssue(const draws::LotteryCalendar& calendar,
                                      const std::optional<std::string>& number) {
    return number ? calendar.issueFromNumber(*number) : std::nullopt;
}

// The schedule the store was drawing on when it asks for the same pace, otherwise a new one that
// continues after the newest stored issue.
DrawSchedule chooseSchedule(DrawStore& store, const MakerSettings& settings,
                            const draws::LotteryCalendar& calendar, const std::optional<draws::Issue>& newest,
                            int64_t nowUnix) {
    if (settings.intervalSeconds <= 0) {
        return DrawSchedule::daily(calendar);
    }
    const auto storedInterval = readWhole(store.setting(kIntervalKey));
    const auto anchor = readIssue(calendar, store.setting(kAnchorIssueKey));
    const auto anchorUnix = readWhole(store.setting(kAnchorUnixKey));
    // A missing setting fails this test, so a schedule is resumed whole or not at all. A stored
    // interval of 10 with 10 asked goes on from the stored anchor; with 30 asked it falls through
    // to a new anchor.
    if (storedInterval == settings.intervalSeconds && anchor && anchorUnix) {
        return DrawSchedule::paced(settings.intervalSeconds, *anchor, *anchorUnix, calendar);
    }
    if (newest) {
        // The next issue is due one interval from now, so a changed pace leaves no backlog for
        // catchUp.
        return DrawSchedule::paced(settings.intervalSeconds, calendar.next(*newest),
                                   nowUnix + settings.intervalSeconds, calendar);
    }
    // First start: the history is already due, its newest draw now and today's issue 060; a day of
    // fewer than 60 issues is drawn whole, its last issue now.
    constexpr int kTodaysDraws = 60;
    const draws::Issue first{draws::localDay(nowUnix, calendar.utcOffsetMinutes()) -
                                 std::chrono::days{settings.pacedHistoryDays},
                             1};
    // With 3 history days, a timetable of 100 issues a day gives 3 * 100 + 60 = 360 draws, and one
    // of 40 gives 3 * 40 + 40 = 160.
    const int64_t historyDraws = int64_t{settings.pacedHistoryDays} * calendar.issuesPerDay() +
                                 std::min(kTodaysDraws, calendar.issuesPerDay());
    // The first of N draws lies N - 1 intervals back, which makes the last due exactly now: 360
    // draws at 10 seconds put the anchor 3590 seconds ago.
    return DrawSchedule::paced(settings.intervalSeconds, first,
                               nowUnix - (historyDraws - 1) * settings.intervalSeconds, calendar);
}

// Issues made at the demonstration pace run ahead of the calendar; on the daily schedule such a store
// would make no draw until the calendar caught up, possibly for weeks.
base::Result<void> fitsSchedule(const DrawSchedule& schedule, const std::optional<draws::Issue>& newest,
                                int64_t nowUnix, const std::string& databasePath) {
    constexpr int64_t kMostSecondsAhead = 3600;
    // The hour of slack lets a store reopen on the daily schedule after drawNow made an issue a
    // little before its time.
    if (schedule.isPaced() || !newest || schedule.dueUnix(*newest) <= nowUnix + kMostSecondsAhead) {
        return base::ok();
    }
    return base::fail("开奖数据库 " + databasePath + " 中最新一期 " + newest->number() +
                      " 是以演示节奏开出的，远在今天的日程之后；请继续使用 --interval，或换一个数据库文件");
}

} // namespace

DrawMaker::DrawMaker(DrawStore& store, const MakerSettings& settings, const draws::LotteryCalendar& calendar,
                     DrawSchedule schedule)
    : store_(store), settings_(settings), calendar_(calendar), schedule_(std::move(schedule)) {}

base::Result<std::unique_ptr<DrawMaker>> DrawMaker::open(DrawStore& store, const MakerSettings& settings,
                                                         const draws::LotteryCalendar& calendar,
                                                         const std::optional<draws::Issue>& newest,
                                                         int64_t nowUnix, const std::string& databasePath) {
    DrawSchedule schedule = chooseSchedule(store, settings, calendar, newest, nowUnix);
    // Checked before saveSchedule, so a refused start leaves the stored schedule as it was.
    if (auto fits = fitsSchedule(schedule, newest, nowUnix, databasePath); !fits) {
        return fits.failure();
    }
    std::unique_ptr<DrawMaker> maker(new DrawMaker(store, settings, calendar, std::move(schedule)));
    if (auto saved = maker->saveSchedule(); !saved) {
        return saved.failure();
    }
    return maker;
}

base::Result<void> DrawMaker::saveSchedule() {
    std::vector<std::pair<std::string, std::string>> settings = {
        {kIntervalKey, std::to_string(schedule_.intervalSeconds())}};
    // The daily schedule leaves older anchor keys in place. chooseSchedule ignores them, because
    // it resumes an anchor only beside an equal, positive interval.
    if (schedule_.isPaced()) {
        settings.emplace_back(kAnchorIssueKey, schedule_.anchor().number());
        settings.emplace_back(kAnchorUnixKey, std::to_string(schedule_.anchorUnix()));
    }
    return store_.setSettings(settings);
}

// With no stored issue, chooseSchedule anchors a paced schedule at the start of the history, so
// the anchor is the answer. The daily answer is sequence 1 of an earlier local day: 7 history days
// on the 10th give the 3rd.
draws::Issue DrawMaker::firstIssue(int64_t nowUnix) const {
    if (schedule_.isPaced()) {
        return schedule_.anchor();
    }
    return draws::Issue{draws::localDay(nowUnix, calendar_.utcOffsetMinutes()) -
                            std::chrono::days{settings_.dailyHistoryDays},
                        1};
}

base::Result<draws::DrawRecord> DrawMaker::makeDraw(const draws::Issue& issue, int64_t drawnUnix) const {
    const auto result = randomText(kResultDigits, "0123456789");
    const auto seedBase = randomSeedBase();
    if (!result || !seedBase) {
        return base::fail("随机数来源不可用");
    }
    return draws::DrawRecord{issue.dateText(), issue.sequenceText(),
                             draws::localTimeText(drawnUnix, calendar_.utcOffsetMinutes()), *result,
                             *seedBase};
}

base::Result<void> DrawMaker::catchUp(draws::Issue next, int64_t nowUnix, const Keep& keep) const {
    std::vector<draws::DrawRecord> made;
    for (; schedule_.dueUnix(next) <= nowUnix; next = calendar_.next(next)) {
        // The record carries its due time, not the moment of making, so draws missed while the
        // server was down are dated as scheduled.
        auto record = makeDraw(next, schedule_.dueUnix(next));
        if (!record) {
            (void)keep(made); // the draws made before the failure are still kept
            return record.failure();
        }
        made.push_back(std::move(*record));
        if (made.size() == kDrawsPerTransaction) {
            if (auto kept = keep(made); !kept) {
                return kept;
            }
            made.clear();
        }
    }
    // Keeps the remainder: 25,000 due draws go out as 10,000, 10,000 and 5,000. The batch is empty
    // when nothing was due or the last one was just full, so keep must accept an empty vector.
    return keep(made);
}

base::Result<void> DrawMaker::drawNow(const draws::Issue& next, int64_t nowUnix, const Keep& keep) {
    auto record = makeDraw(next, nowUnix);
    if (!record) {
        return record.failure();
    }
    if (auto kept = keep({*record}); !kept) {
        return kept;
    }
    // Moved only after the draw is kept; a failed keep leaves the schedule unchanged.
    schedule_.moveOn(next, nowUnix);
    return saveSchedule();
}

} // namespace server
