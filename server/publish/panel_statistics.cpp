/*
 * Keeps running figures over the stored draws, so that a repeated request is answered from memory
 * and a newer one reads just the added draws. upTo decides whether the tally can be extended or
 * must start again, and countFrom feeds it in pages. The mutex is held through both, so a request
 * arriving during a count waits for it.
 */
#include "server/publish/panel_statistics.h"

namespace server {
namespace {

// Draws read from the store at a time while the whole history is counted.
constexpr int kDrawsAPage = 10'000;

} // namespace

PanelStatistics::PanelStatistics(Lottery& lottery, int32_t window)
    : lottery_(lottery), window_(window), tally_(window) {}

base::Result<std::shared_ptr<const draws::DrawStatistics>>
PanelStatistics::upTo(const std::string& latestIssue) {
    std::lock_guard lock(mutex_);
    // Taken before the store is read: if the revision moves during the count, the older number is
    // the one noted, and the next call counts again.
    const uint64_t revision = lottery_.historyRevision();
    const bool sameHistory = counting_ && revision == countedRevision_;
    if (sameHistory && figures_ && countedIssue_ == latestIssue) {
        return figures_;
    }
    if (sameHistory && earlierFigures_ && earlierIssue_ == latestIssue) {
        return earlierFigures_;
    }
    // The tally can only grow. With 20190709003 counted, a request for 20190709004 extends it,
    // while one for 20190709001 empties it, unless that issue's figures are still held as the
    // earlier ones.
    const bool kept = sameHistory && countedIssue_ <= latestIssue;
    earlierIssue_ = kept ? countedIssue_ : std::string();
    earlierFigures_ = kept ? figures_ : nullptr;
    if (!kept) {
        tally_ = draws::HistoryTally(window_);
        countedIssue_.clear();
    }
    // Cleared until the count succeeds: a read failing after some pages leaves the tally partly
    // advanced, and the next call must start over rather than add those draws twice.
    counting_ = false;
    figures_.reset();
    if (auto counted = countFrom(countedIssue_, latestIssue); !counted) {
        return counted.failure();
    }
    counting_ = true;
    countedIssue_ = latestIssue;
    countedRevision_ = revision;
    figures_ = std::make_shared<const draws::DrawStatistics>(tally_.statistics());
    return figures_;
}

base::Result<void> PanelStatistics::countFrom(const std::string& afterIssue, const std::string& latestIssue) {
    std::vector<StoredResult> page;
    std::string after = afterIssue;
    // A full page may have more behind it: 20,000 draws take three reads, the last one empty.
    do {
        auto read = lottery_.draws().resultsAfter(after, latestIssue, kDrawsAPage);
        if (!read) {
            return read.failure();
        }
        page = std::move(*read);
        for (const StoredResult& draw : page) {
            tally_.add(draw.result);
        }
        if (!page.empty()) {
            after = page.back().issue;
        }
    } while (page.size() == static_cast<size_t>(kDrawsAPage));
    return base::ok();
}

} // namespace server
