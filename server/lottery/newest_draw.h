#pragma once
// The newest state a lottery shows, held in memory so that the frequent questions ("what is the latest
// issue?") never touch the database: the newest draw in sight and the one before it, read back from the
// store's view (draw_view.h), and the next issue with the time it is due. Readers take the published
// snapshot and never wait; the lottery restores and publishes under a lock of its own.

#include "base/result.h"
#include "draws/draw_record.h"
#include "draws/lottery_calendar.h"
#include "server/lottery/draw_view.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace server {

struct LotterySnapshot {
    draws::DrawPair pair;       // the newest draw and the next issue with its scheduled time
    draws::DrawRecord previous; // the draw before the newest; empty when there is none
    int64_t nextDueUnix = 0;    // when the next issue is due
    std::optional<draws::Issue> newestIssue;
    DrawOrigin newestOrigin = DrawOrigin::Generated;
};

class NewestDraw {
public:
    explicit NewestDraw(draws::LotteryCalendar calendar);

    // Reads the newest two draws in sight back from the view.
    base::Result<void> restore(const DrawView& view);
    // Whether the view's sight has moved since the last restore: a stored draw's time may have come.
    bool sightMoved(const DrawView& view) const { return view.sight().newestIssue() != sightRestored_; }
    // Publishes the newest draws as last restored, with the next issue and when it is due.
    void publish(const draws::Issue& next, int64_t nextDueUnix);

    // The state as last published.
    std::shared_ptr<const LotterySnapshot> current() const { return snapshot_.load(); }
    // The newest draw as last restored; nothing when the store held none in sight.
    const std::optional<draws::Issue>& issue() const { return issue_; }

private:
    draws::LotteryCalendar calendar_;
    std::optional<draws::Issue> issue_;
    StoredDraw newest_;
    draws::DrawRecord previous_;
    std::optional<std::string> sightRestored_; // the view's sight as of the last restore
    std::atomic<std::shared_ptr<const LotterySnapshot>> snapshot_;
};

} // namespace server
