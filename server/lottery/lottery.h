#pragma once
// The lottery itself, by its mode: one that makes its draws (a demonstration: results and seedBase from
// the strong random source, draw_maker.h), one that relays them from upstream sources (their answers come
// through admitAnswer), or an archive that serves what is stored, which imports extend. Every draw, its
// own included, comes in by the door (draw_door.h); draws another process stores (lottery-server import,
// correct) are noticed on the tick. The newest state is held in memory (newest_draw.h) so that the
// frequent questions never touch the database; readers of stored draws go to the store's read-only view
// (draws(), draw_view.h), which shows them under the lottery's rule of sight.
//
// Draws are made on the server's tick thread (tick()), never on a thread that answers a request (but
// for the test control's drawNow): a write that waits for the database (another process's long import)
// delays the draw and is tried again on the next tick, but never fails the draw nor holds up an answer.
//
// Nothing here is global: a server may hold several lotteries, each on a store of its own.

#include "base/result.h"
#include "clock/clock.h"
#include "draws/draw_file.h"
#include "draws/lottery_calendar.h"
#include "server/lottery/draw_door.h"
#include "server/lottery/draw_maker.h"
#include "server/lottery/draw_store.h"
#include "server/lottery/draw_view.h"
#include "server/lottery/lottery_figures.h"
#include "server/lottery/newest_draw.h"
#include "server/lottery/source_clocks.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace server {

class Metrics;

enum class LotteryMode {
    MakesDraws, // makes its draws on the schedule: made up, a demonstration (--source generate)
    Relays,     // takes them from upstream feeds (--source URL)
    Archive,    // makes none and takes none: serves what is stored, which imports extend (--source none)
};

struct LotterySettings {
    LotteryMode mode = LotteryMode::MakesDraws;
    int utcOffsetMinutes = 480; // the lottery's local time
    // The day's draw times, and the issue count after which the sequence starts again.
    draws::Timetable timetable = draws::Timetable::standard();
    MakerSettings making;  // a lottery that makes its draws: the pace and the first start's history
    DrawDoor::Rules relay; // a relay: its sources' names (the door's rules name them), K, made-up draws
    // A due draw not here this long after its due time is warned of, once.
    int64_t lateAfterSeconds = 300;
    StoreOptions store;
};

class Lottery {
public:
    // Opens the store and, for a lottery that makes its draws, restores the schedule it was drawing on
    // and makes every draw that fell due while the server was down (at first start: the history). The
    // clock's Unix seconds are now; it outlives the lottery.
    static base::Result<std::unique_ptr<Lottery>>
    open(const std::string& databasePath, const LotterySettings& settings, const clocks::Clock& clock);

    LotteryMode mode() const { return settings_.mode; }
    // The state as last published; never waits.
    std::shared_ptr<const LotterySnapshot> current() const { return newest_.current(); }
    // The stored draws as readers may see them.
    const DrawView& draws() const { return *view_; }

    // The server's tick: makes the draws that fell due, takes up what another process stored, shows a
    // stored draw whose time has come, and warns once of a draw that is late.
    void tick();
    // Makes the draws that fell due; fails when the store refused, to be tried again.
    base::Result<void> makeDueDraws();
    // Draws the next issue at once; at the demonstration pace the following issues are due from now on.
    // Only a lottery that makes its draws.
    base::Result<void> drawNow();
    // One answer of the relay's source `source`, through the door, with the answer's Date when it had
    // one (its source's clock is noted: source_clocks.h); its refusals are counted and logged once while
    // the source sends them (up to 20 lines an answer, then one that counts the rest by cause), and the
    // newest state follows at once. Fails when the store did (nothing was stored).
    base::Result<Admission> admitAnswer(size_t source, const std::vector<draws::FeedRow>& rows,
                                        std::optional<int64_t> answerDateUnix = std::nullopt);
    // Takes up what another process stored since the last look (the newest draw may have changed).
    // Cheap when nothing changed; tick() calls it.
    void refreshFromStore();

    // Moves on whenever draws may have been stored behind the newest one (a relay filling a gap, another
    // process's import): what was worked out over the history up to the newest draw must be worked out
    // again. Draws made here, and draws that only come after the newest, leave it.
    uint64_t historyRevision() const { return historyRevision_.load(); }

    // Seconds since the oldest due draw that is not here yet fell due; 0 when every due draw is here.
    // A lottery that makes its draws counts from the next issue of its schedule; a relay from the issue
    // after its newest stored draw (a hole behind the newest, a draw the lottery never held, is not
    // late: the disputes and the log say why it is missing); an archive waits for nothing.
    int64_t secondsLate() const;
    // Milliseconds until a relay should find a new draw: 0 or less when a due draw is missing, always 0
    // for a relay of made-up draws (their pace is the upstream's). From the timetable and the clock.
    int64_t relayWaitMs() const;
    // True when the draws served are made up: this lottery makes them, or its newest is generated.
    bool drawsMadeUp() const;

    const DrawDoor& door() const { return door_; }
    const SourceClocks& sourceClocks() const { return sourceClocks_; }
    // What /healthz adds to its line: the sources whose clocks are off, or nothing.
    std::string clockNotice() const { return sourceClocks_.notice(); }
    const LotterySettings& settings() const { return settings_; }
    // Registers the lottery's figures (lottery_figures.h) in the server's registry, which outlives the
    // lottery's use.
    void registerFigures(Metrics& metrics) { figures_.registerIn(metrics, *this); }

    int64_t now() const { return clock_->unixSeconds(); }
    const draws::LotteryCalendar& calendar() const { return calendar_; }

private:
    Lottery(std::unique_ptr<DrawStore> store, std::unique_ptr<DrawView> view, LotterySettings settings,
            const clocks::Clock& clock);

    // Makes every draw due at `nowUnix`. The caller holds drawMutex_.
    base::Result<void> catchUp(int64_t nowUnix);
    // Admits the draws made here and reads the newest back. The caller holds drawMutex_.
    base::Result<void> keep(const std::vector<draws::DrawRecord>& made);
    DrawMaker::Keep keeper();
    // Reads the newest draws back and publishes them; a failure is logged. The caller holds drawMutex_.
    void restoreAndPublish();
    void publish();
    draws::Issue nextIssue(int64_t nowUnix) const;
    int64_t dueUnix(const draws::Issue& issue) const;
    // The issue a lottery that makes no draws waits for next, and when it is due.
    draws::Issue awaitedIssue(const LotterySnapshot& snapshot, int64_t nowUnix) const;
    void logRefusals(size_t source, const Admission& admission);
    void warnIfLate();

    std::unique_ptr<DrawStore> store_;
    std::unique_ptr<DrawView> view_;
    LotterySettings settings_;
    draws::LotteryCalendar calendar_;
    DrawDoor door_;
    SourceClocks sourceClocks_;
    const clocks::Clock* clock_;
    LotteryFigures figures_;

    std::mutex drawMutex_;             // one maker of draws at a time; guards the two members below
    std::unique_ptr<DrawMaker> maker_; // only in a lottery that makes its draws
    NewestDraw newest_;
    // The tick's alone.
    bool drawFailing_ = false; // the last try to make a due draw failed (logged once)
    std::string lateWarned_;   // the issue last warned of as late

    std::atomic<uint64_t> historyRevision_{0};
};

} // namespace server
