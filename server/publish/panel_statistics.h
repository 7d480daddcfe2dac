#pragma once
// The statistics views of the web panel (draws/draw_statistics.h) over every stored draw, kept for the
// newest draw so that the panel's polls read them from memory (the server's tick asks for them as soon
// as a draw is new, before the pages do). A newer draw costs the reading of the
// draws after the last one counted (one, as a rule) and a few dozen steps. The whole history is read
// again, a page at a time, only at the first request and when draws may have been stored behind the
// newest one (Lottery::historyRevision): a relay filling a gap, another process's import.

#include "base/result.h"
#include "draws/draw_statistics.h"
#include "server/lottery/lottery.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace server {

class PanelStatistics {
public:
    explicit PanelStatistics(Lottery& lottery, int32_t window = draws::kDefaultStatisticsWindow);

    // The figures of the stored draws up to `latestIssue` (the newest draw shown; empty when there is
    // none); fails when the store cannot be read. Safe from any thread.
    base::Result<std::shared_ptr<const draws::DrawStatistics>> upTo(const std::string& latestIssue);

private:
    base::Result<void> countFrom(const std::string& afterIssue, const std::string& latestIssue);

    Lottery& lottery_;
    const int32_t window_;
    std::mutex mutex_; // one count at a time; guards the members below
    draws::HistoryTally tally_;
    bool counting_ = false;    // the tally holds the history up to countedIssue_
    std::string countedIssue_; // the newest draw counted
    uint64_t countedRevision_ = 0;
    std::shared_ptr<const draws::DrawStatistics> figures_;
    // The figures before the newest counted draw: a page that took its snapshot just before the tick
    // counted a new draw asks for them, and must not cost a count of the whole history.
    std::string earlierIssue_;
    std::shared_ptr<const draws::DrawStatistics> earlierFigures_;
};

} // namespace server
