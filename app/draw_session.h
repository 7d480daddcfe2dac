#pragma once
// The client's draws while it runs: the recent draws, newest first (50 after start-up, each new draw put
// in front, none ever removed), and the latest pair the draw watcher fills at each poll. The draw clock
// writes them; the plan view reads the recent draws when it rebuilds the plans. No Qt.

#include "draws/draw_record.h"
#include "plans/recent_draws.h"

#include <span>
#include <vector>

namespace draws {
class DrawWatcher;
}

namespace app {

class DrawSession final : public plans::RecentDraws {
public:
    // Newest first.
    std::span<const draws::DrawRecord> newestFirst() const override { return recent_; }
    const std::vector<draws::DrawRecord>& recentDraws() const { return recent_; }
    // The pair the last successful poll filled: the newest draw and the next issue.
    const draws::DrawPair& latestPair() const { return latestPair_; }

    // The watcher polls into the latest pair; true when it took a new issue over.
    bool pollLatest(draws::DrawWatcher& watcher);

    // The draws loaded at start-up, newest first, in place of any held.
    void replaceRecentDraws(std::vector<draws::DrawRecord> newestFirst);
    // The newest draw held; an empty record when none is.
    draws::DrawRecord newestHeld() const;
    // True when the draw (date and sequence) heads the recent draws.
    bool heads(const draws::DrawRecord& draw) const;
    // A new draw, in front of the others.
    void putInFront(const draws::DrawRecord& draw);

private:
    std::vector<draws::DrawRecord> recent_;
    draws::DrawPair latestPair_;
};

} // namespace app
