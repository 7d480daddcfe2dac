#pragma once
// When each issue is drawn. The daily schedule is the lottery's own: 120 draws a day in its local time,
// 001 to 023 every 5 minutes from 00:05, 024 to 096 every 10 minutes from 10:00, 097 to 120 every
// 5 minutes from 22:05 to midnight. The demonstration pace draws one issue every few seconds; its
// sequence still runs 001 to 120 and then goes on with the next day's date, so its dates run ahead of
// the calendar.

#include "server/issue.h"

#include <cstdint>

namespace server {

class DrawSchedule {
public:
    static DrawSchedule daily(int utcOffsetMinutes);
    // One issue every `intervalSeconds`; `anchor` is due at `anchorUnix`.
    static DrawSchedule paced(int intervalSeconds, Issue anchor, int64_t anchorUnix, int utcOffsetMinutes);

    bool isPaced() const { return intervalSeconds_ > 0; }
    int intervalSeconds() const { return intervalSeconds_; }
    const Issue& anchor() const { return anchor_; }
    int64_t anchorUnix() const { return anchorUnix_; }
    int utcOffsetMinutes() const { return utcOffsetMinutes_; }

    // The moment the issue is due.
    int64_t dueUnix(const Issue& issue) const;
    // The last issue due at or before the moment.
    Issue latestDueAt(int64_t unixSeconds) const;
    // A draw made ahead of time: at the demonstration pace the issues after it follow it at the
    // interval; the daily schedule keeps its fixed times.
    void moveOn(const Issue& drawnIssue, int64_t drawnUnix);

    // Seconds after local midnight at which the daily schedule draws a sequence (120 gives 86400).
    static int64_t dailySecondOfDay(int sequence);

private:
    DrawSchedule(int intervalSeconds, Issue anchor, int64_t anchorUnix, int utcOffsetMinutes);

    int intervalSeconds_ = 0; // 0: the daily schedule
    Issue anchor_;
    int64_t anchorUnix_ = 0;
    int utcOffsetMinutes_ = 0;
};

} // namespace server
