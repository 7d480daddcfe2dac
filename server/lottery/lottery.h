#pragma once
// The lottery itself: makes each draw when the schedule says it is due (results and seedBase from the
// strong random source, fixed when the draw is made), keeps every draw in the store, and holds the
// newest state in memory so that the frequent questions ("what is the latest issue?") never touch
// the database. A lottery that makes no draws serves what comes from outside: the answers of a relay's
// sources (admitAnswer), and draws another process stores (lottery-server import), noticed on the tick.
// Every draw, its own included, comes in by the door (draw_door.h).
//
// Draws are made on the server's tick thread only (tick()), never on a thread that answers a request:
// a write that waits for the database (another process's long import) delays the draw and is tried
// again on the next tick, but never fails the draw nor holds up an answer.
//
// The newest draw of a lottery that takes only real draws is the newest stored one that is due by now
// (kMostSecondsEarly included): a row stored ahead of its time by an older server stays out of sight
// until its time comes.

#include "clock/clock.h"
#include "draws/draw_file.h"
#include "draws/draw_record.h"
#include "draws/lottery_calendar.h"
#include "server/lottery/draw_door.h"
#include "server/lottery/draw_schedule.h"
#include "server/lottery/draw_store.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace server {

class Counter;
class Metrics;

struct LotterySnapshot {
    draws::DrawPair pair;       // the newest draw and the next issue with its scheduled time
    draws::DrawRecord previous; // the draw before the newest; empty when there is none
    int64_t nextDueUnix = 0;    // when the next issue is due
    std::optional<draws::Issue> newestIssue;
    DrawOrigin newestOrigin = DrawOrigin::Generated;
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
    // A relay: its sources' names (the door's rules name them), K, and whether made-up draws come in.
    std::vector<std::string> sourceNames;
    int agree = 1;
    bool acceptGenerated = false;
    // A due draw not here this long after its due time is warned of, once.
    int64_t lateAfterSeconds = 300;
};

class Lottery {
public:
    // Opens the store, restores the schedule it was drawing on, and makes every draw that fell due
    // while the server was down (at first start: the history). Nothing, and `error`, on failure. The
    // clock's Unix seconds are now; it outlives the lottery.
    static std::unique_ptr<Lottery> open(const std::string& databasePath, const LotterySettings& settings,
                                         const clocks::Clock& clock, std::string& error);

    // The state as last published; never waits.
    std::shared_ptr<const LotterySnapshot> current() const { return snapshot_.load(); }
    // The server's tick: makes the draws that fell due, takes up what another process stored, shows a
    // stored draw whose time has come, and warns once of a draw that is late.
    void tick();
    // Makes the draws that fell due; false (and `error`) when the store refused, to be tried again.
    bool makeDueDraws(std::string& error);
    // Draws the next issue at once; at the demonstration pace the following issues are due from now on.
    bool drawNow(std::string& error);
    // One answer of the relay's source `source`, through the door; its refusals are logged once and
    // counted, and the newest state follows at once.
    Admission admitAnswer(size_t source, const std::vector<draws::FeedRow>& rows);
    // Takes up what another process stored since the last look (the newest draw may have changed).
    // Cheap when nothing changed; tick() calls it.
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
    // The same with each draw's origin (the results feed).
    bool recentDraws(int count, std::vector<StoredDraw>& out, std::string& error);
    bool drawsOfDate(const std::string& compactDate, std::vector<StoredDraw>& out, std::string& error);

    // Seconds since the oldest due draw that is not here yet fell due; 0 when every due draw is here.
    // A lottery that makes its draws counts from the next issue of its schedule; a relay from the issue
    // after its newest stored draw (a hole behind the newest, a draw the lottery never held, is not
    // late: the disputes and the log say why it is missing); an archive (no source) waits for nothing.
    int64_t secondsLate() const;
    // Milliseconds until a relay should find a new draw: 0 or less when a due draw is missing, always 0
    // for a relay of made-up draws (their pace is the upstream's). From the timetable and the clock.
    int64_t relayWaitMs() const;
    // True when the draws served are made up: this lottery makes them, or its newest is generated.
    bool drawsMadeUp() const;

    const DrawDoor& door() const { return door_; }
    const LotterySettings& settings() const { return settings_; }
    // Registers the lottery's figures (draws admitted by origin, rows refused by cause, disputes open,
    // the newest draw's issue and age, lateness) in the server's registry, which outlives the lottery's use.
    void registerFigures(Metrics& metrics);

    int64_t now() const { return clock_->unixSeconds(); }
    const draws::LotteryCalendar& calendar() const { return calendar_; }

private:
    Lottery(std::unique_ptr<DrawStore> store, LotterySettings settings, const clocks::Clock& clock);

    // Reads the newest two draws back from the store. The caller holds drawMutex_ (or is open()).
    bool restoreNewest(std::string& error);
    // The newest issue shown: nothing when any stored draw may be (made-up draws run ahead).
    std::optional<std::string> newestBound(int64_t nowUnix) const;
    bool fitsSchedule(int64_t nowUnix, const std::string& databasePath, std::string& error) const;
    bool saveSchedule(std::string& error);
    // Makes every draw due at `nowUnix`. The caller holds drawMutex_.
    bool catchUp(int64_t nowUnix, std::string& error);
    std::optional<draws::DrawRecord> makeDraw(const draws::Issue& issue, int64_t drawnUnix,
                                              std::string& error) const;
    bool keep(const std::vector<draws::DrawRecord>& made, std::string& error);
    draws::Issue firstIssue(int64_t nowUnix) const;
    draws::Issue nextIssue(int64_t nowUnix) const;
    // The issue a lottery that makes no draws waits for next, and when it is due.
    int64_t awaitedDueUnix(const LotterySnapshot& snapshot, int64_t nowUnix) const;
    void publish();
    void count(const Admission& admission);
    void warnIfLate();

    std::unique_ptr<DrawStore> store_;
    LotterySettings settings_;
    draws::LotteryCalendar calendar_;
    DrawDoor door_;
    DrawSchedule schedule_;
    const clocks::Clock* clock_;

    std::mutex drawMutex_; // one maker of draws at a time; guards the members below
    std::optional<draws::Issue> newestIssue_;
    StoredDraw newest_;
    draws::DrawRecord previous_;
    std::optional<std::string> boundShown_; // newestBound() as of the last restore
    bool drawFailing_ = false;              // the last try to make a due draw failed (logged once)
    int64_t importedSeen_ = 0;              // imported draws in the store as last counted
    std::string lateWarned_;                // the issue last warned of as late

    // The figures; null until registerFigures.
    std::array<Counter*, 3> admittedCounters_{};               // by DrawOrigin
    std::array<Counter*, kRefusals.size()> refusedCounters_{}; // by Refusal

    std::atomic<std::shared_ptr<const LotterySnapshot>> snapshot_;
    std::atomic<uint64_t> historyRevision_{0};
};

} // namespace server
