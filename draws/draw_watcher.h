#pragma once
// Knows when the next draw is due and when to ask the server whether it has happened. While counting
// down it makes no traffic; once due, at most one poll every 6 seconds, each asking first for the cheap
// latest-issue text and only when that has moved on for the newest draw. When the new draw is not the
// issue right after the newest one the client holds (the network was down, the machine slept, the
// server's pace outran the poll gate), the draws in between come from the server's recent draws.

#include "clock/clock.h"
#include "draws/draw_record.h"
#include "draws/lottery_calendar.h"
#include "draws/server_api.h"

#include <cstdint>
#include <string>
#include <vector>

namespace draws {

inline constexpr int64_t kPollGateSeconds = 6;
// The recent draws asked for to fill a gap: as many as the client keeps after start-up.
inline constexpr int kCatchUpDraws = 50;

class DrawWatcher {
public:
    // Server times are read in the calendar's lottery time, and issues counted by its timetable; the
    // clock's Unix seconds are now. The api and the clock outlive the watcher.
    DrawWatcher(ServerApi& api, LotteryCalendar calendar, const clocks::Clock& clock = clocks::systemClock());

    // True when a new issue was taken over: it is then in pair() and in `scratch`, and the countdown
    // runs towards its next draw. False when not due, within 6 seconds of the last poll of any watcher,
    // while another poll is under way, or when the server has nothing new.
    bool poll(DrawPair& scratch);
    // The time left until the next draw as formatRemaining writes it; empty once it is due.
    std::string countdownText() const;
    // Asks for the newest-draw text and fills `scratch` from its eight fields; false (scratch unchanged)
    // when the call fails, the text has another number of fields or its latest draw is no draw
    // (isWellFormedDraw).
    bool fetchNewest(DrawPair& scratch);

    // The draws to hand on for `arrived`, oldest first and ending with it. When it is not the issue
    // right after `newestHeld`, the draws in between that the server's latest kCatchUpDraws still hold
    // come first; a larger gap keeps its oldest issues missing. No request when there is no gap or
    // either issue cannot be counted; a failed request gives `arrived` alone.
    std::vector<DrawRecord> drawsToTake(const DrawRecord& newestHeld, const DrawRecord& arrived);

    // Minutes and seconds, each at least two digits, joined by a full-width colon: 125 gives 02：05,
    // 6000 gives 100：00; a negative count gives the empty text.
    static std::string formatRemaining(int64_t seconds);

    const DrawPair& pair() const { return pair_; }
    int64_t nextDrawTime() const { return nextDrawTime_; }

    // The busy flag and the time of the last poll belong to the program, not to one watcher.
    static bool pollBusy();
    // Back to the program's start (not busy, never polled): for tests.
    static void resetPollGate();

private:
    // The draws the server's recent draws hold strictly between the two issues, oldest first.
    std::vector<DrawRecord> recentDrawsBetween(const Issue& held, const Issue& arrived);

    ServerApi* api_;
    LotteryCalendar calendar_;
    const clocks::Clock* clock_;
    DrawPair pair_;
    int64_t nextDrawTime_ = 0;
};

} // namespace draws
