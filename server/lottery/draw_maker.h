#pragma once
// The draws of a lottery that makes its own (--source generate): each result and seedBase from the
// strong random source, fixed when the draw is made, on the schedule it keeps in the store's settings
// (draw_schedule.h), so that a restart goes on where it was and makes every draw that fell due while the
// server was down; at first start, enough history for the client's 50 draws. It only makes draws: the
// lottery admits them by the door. Only a lottery that makes its draws has one.

#include "base/result.h"
#include "draws/draw_record.h"
#include "draws/lottery_calendar.h"
#include "server/lottery/draw_schedule.h"
#include "server/lottery/draw_store.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct MakerSettings {
    int intervalSeconds = 0;  // 0: the daily schedule; otherwise the demonstration pace
    int dailyHistoryDays = 7; // history made at first start on the daily schedule
    // History made at first start at the demonstration pace: these whole days, then today's first 60
    // (today whole when the timetable has fewer issues a day).
    int pacedHistoryDays = 3;
};

class DrawMaker {
public:
    // What the lottery does with each batch of draws made: admits them and reads the newest back.
    using Keep = std::function<base::Result<void>(const std::vector<draws::DrawRecord>&)>;

    // The schedule the store was drawing on when it asks for the same pace, otherwise a new one that
    // continues after `newest`, saved in the store. Refused when the store's newest issue was made at
    // the demonstration pace far ahead of the daily schedule asked for (`databasePath` names the file).
    static base::Result<std::unique_ptr<DrawMaker>> open(DrawStore& store, const MakerSettings& settings,
                                                         const draws::LotteryCalendar& calendar,
                                                         const std::optional<draws::Issue>& newest,
                                                         int64_t nowUnix, const std::string& databasePath);

    const DrawSchedule& schedule() const { return schedule_; }
    // The issue a store without draws begins with.
    draws::Issue firstIssue(int64_t nowUnix) const;
    // Makes every draw from `next` on that is due at `nowUnix`, kept a batch at a time.
    base::Result<void> catchUp(draws::Issue next, int64_t nowUnix, const Keep& keep) const;
    // Makes `next` at once; at the demonstration pace the following issues are due from now on.
    base::Result<void> drawNow(const draws::Issue& next, int64_t nowUnix, const Keep& keep);

private:
    DrawMaker(DrawStore& store, const MakerSettings& settings, const draws::LotteryCalendar& calendar,
              DrawSchedule schedule);

    base::Result<draws::DrawRecord> makeDraw(const draws::Issue& issue, int64_t drawnUnix) const;
    base::Result<void> saveSchedule();

    DrawStore& store_;
    MakerSettings settings_;
    draws::LotteryCalendar calendar_;
    DrawSchedule schedule_;
};

} // namespace server
