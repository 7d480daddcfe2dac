#pragma once
// When each issue is drawn. The daily schedule is the lottery calendar's own: the timetable's draw times
// in the lottery's local time. The demonstration pace draws one issue every few seconds; its sequence
// still runs 1 to the day's issue count and then goes on with the next day's date, so its dates run
// ahead of the calendar.

#include "draws/lottery_calendar.h"

#include <cstdint>

namespace server {

class DrawSchedule {
public:
    static DrawSchedule daily(draws::LotteryCalendar calendar);
    // One issue every `intervalSeconds`; `anchor` is due at `anchorUnix`.
    static DrawSchedule paced(int intervalSeconds, draws::Issue anchor, int64_t anchorUnix,
                              draws::LotteryCalendar calendar);

    bool isPaced() const { return intervalSeconds_ > 0; }
    int intervalSeconds() const { return intervalSeconds_; }
    const draws::Issue& anchor() const { return anchor_; }
    int64_t anchorUnix() const { return anchorUnix_; }

    // The moment the issue is due.
    int64_t dueUnix(const draws::Issue& issue) const;
    // The last issue due at or before the moment.
    draws::Issue latestDueAt(int64_t unixSeconds) const;
    // A draw made ahead of time: at the demonstration pace the issues after it follow it at the
    // interval; the daily schedule keeps its fixed times.
    void moveOn(const draws::Issue& drawnIssue, int64_t drawnUnix);

private:
    DrawSchedule(int intervalSeconds, draws::Issue anchor, int64_t anchorUnix,
                 draws::LotteryCalendar calendar);

    int intervalSeconds_ = 0; // 0: the daily schedule
    draws::Issue anchor_;
    int64_t anchorUnix_ = 0;
    draws::LotteryCalendar calendar_;
};

} // namespace server
