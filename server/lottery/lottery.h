#pragma once
// The lottery itself: makes each draw when the schedule says it is due (results and seedBase from the
// strong random source, fixed when the draw is made), keeps every draw in the store, and holds the
// newest state in memory so that the frequent questions ("what is the latest issue?") never touch
// the database. A lottery that makes no draws serves what comes from outside: draws a relay adds
// (addDraws), and draws another process stores (lottery-server import), noticed by refreshFromStore.

#include "clock/clock.h"
#include "draws/draw_record.h"
#include "draws/lottery_calendar.h"
#include "server/lottery/draw_schedule.h"
#include "server/lottery/draw_store.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct LotterySnapshot {
    draws::DrawPair pair;       // the newest draw and the next issue with its scheduled time
    draws::DrawRecord previous; // the draw before the newest; empty when there is none
    int64_t nextDueUnix = 0;    // when the next issue is due
};

struct LotterySettings {
    int intervalSeconds = 0;    // 0: the daily schedule; otherwise the demonstration pace
    int utcOffsetMinutes = 480; // the lottery's local time
    // The day's draw times, and the issue count after which the sequence starts again.
    draws::Timetable timetable = draws::Timetable::standard();
    int dailyHistoryDays = 7; // history made at first start on the daily schedule
    // History made at first start at the demonstration pace: these whole days, then today's first 60
    // (today whole when the timetable has fewer issues a day).
    int pacedHistoryDays = 3;
    // False: no draw is made here; the draws come from outside and the next issue waits for them.
    bool makesDraws = true;
};

class Lottery {
public:
    // Opens the store, restores the schedule it was drawing on, and makes every draw that fell due
    // while the server was down (at first start: the history). Nothing, and `error`, on failure. The
    // clock's Unix seconds are now; it outlives the lottery.
    static std::unique_ptr<Lottery> open(const std::string& databasePath, const LotterySettings& settings,
                                         const clocks::Clock& clock, std::string& error);

    // The state as of now; draws that have fallen due are made first.
    std::shared_ptr<const LotterySnapshot> current();
    // Draws the next issue at once; at the demonstration pace the following issues are due from now on.
    bool drawNow(std::string& error);
    // Stores draws from outside as DrawStore::addNew does; the newest state follows at once.
    bool addDraws(const std::vector<draws::DrawRecord>& records, AddReport& report, std::string& error);
    // Takes up what another process stored since the last look (the newest draw may have changed).
    // Cheap when nothing changed; the server calls it on its tick.
    void refreshFromStore();

    bool recentDraws(int count, std::vector<draws::DrawRecord>& out, std::string& error);
    // A page of stored draws, oldest first (DrawStore::resultsAfter).
    bool resultsAfter(const std::string& after, const std::string& last, int count,
                      std::vector<StoredResult>& out, std::string& error) {
        return store_->resultsAfter(after, last, count, out, error);
    }
    // Moves on whenever draws may have been stored behind the newest one (a relay filling a gap, another
    // process's import): what was worked out over the history up to the newest draw must be worked out
    // again. Draws made here, and draws that only come after the newest, leave it.
    uint64_t historyRevision() const { return historyRevision_.load(); }
    bool drawsOfDate(const std::string& compactDate, std::vector<draws::DrawRecord>& out, std::string& error);

    // Seconds since the oldest due draw that is not here yet fell due; 0 when every due draw is here.
    int64_t secondsLate();

    int64_t now() const { return clock_->unixSeconds(); }
    const draws::LotteryCalendar& calendar() const { return calendar_; }

private:
    Lottery(std::unique_ptr<DrawStore> store, LotterySettings settings, const clocks::Clock& clock);

    // Reads the newest two draws back from the store. The caller holds drawMutex_ (or is open()).
    bool restoreNewest(std::string& error);
    bool fitsSchedule(int64_t nowUnix, const std::string& databasePath, std::string& error) const;
    bool saveSchedule(std::string& error);
    // Makes every draw due at `nowUnix`. The caller holds drawMutex_.
    bool catchUp(int64_t nowUnix, std::string& error);
    std::optional<draws::DrawRecord> makeDraw(const draws::Issue& issue, int64_t drawnUnix,
                                              std::string& error) const;
    bool keep(const std::vector<draws::DrawRecord>& made, std::string& error);
    draws::Issue firstIssue(int64_t nowUnix) const;
    draws::Issue nextIssue(int64_t nowUnix) const;
    void publish();

    std::unique_ptr<DrawStore> store_;
    LotterySettings settings_;
    draws::LotteryCalendar calendar_;
    DrawSchedule schedule_;
    const clocks::Clock* clock_;

    std::mutex drawMutex_; // one maker of draws at a time; guards the members below
    std::optional<draws::Issue> newestIssue_;
    draws::DrawRecord newest_;
    draws::DrawRecord previous_;

    std::atomic<std::shared_ptr<const LotterySnapshot>> snapshot_;
    std::atomic<uint64_t> historyRevision_{0};
};

} // namespace server
