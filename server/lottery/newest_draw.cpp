/*
 * Keeps the newest two draws in memory and hands them to readers as one immutable snapshot.
 * restore() changes only the private members; readers see the change once publish() has copied
 * them into a new snapshot and swapped it in.
 */
#include "server/lottery/newest_draw.h"

namespace server {

// Starts with a default snapshot, so current() has one to return before the first publish.
NewestDraw::NewestDraw(draws::LotteryCalendar calendar)
    : calendar_(std::move(calendar)), snapshot_(std::make_shared<const LotterySnapshot>()) {}

base::Result<void> NewestDraw::restore(const DrawView& view) {
    // Taken before the read: should the sight move meanwhile, the next look restores once more.
    const auto sight = view.sight().newestIssue();
    auto latest = view.newest(2);
    if (!latest) {
        return latest.failure();
    }
    sightRestored_ = sight;
    if (latest->empty()) {
        return base::ok();
    }
    const draws::DrawRecord& newest = (*latest)[0].draw;
    // Checked before the draw members change, so a number the calendar does not recognise leaves
    // issue, newest and previous draw as they were, still matching each other.
    const auto newestIssue = calendar_.issueFromTexts(newest.date, newest.sequence);
    if (!newestIssue) {
        return base::fail("开奖数据库中最新一期的期号无法识别：" + newest.issueNumber() +
                          "（开奖时间表每天 " + std::to_string(calendar_.issuesPerDay()) + " 期）");
    }
    issue_ = newestIssue;
    newest_ = std::move((*latest)[0]);
    // With a single draw in sight the previous one is cleared, not left over from an earlier
    // restore.
    previous_ = latest->size() > 1 ? std::move((*latest)[1].draw) : draws::DrawRecord{};
    return base::ok();
}

void NewestDraw::publish(const draws::Issue& next, int64_t nextDueUnix) {
    auto snapshot = std::make_shared<LotterySnapshot>();
    snapshot->pair.latest = newest_.draw;
    snapshot->previous = previous_;
    snapshot->newestIssue = issue_;
    snapshot->newestOrigin = newest_.provenance.origin;
    snapshot->nextDueUnix = nextDueUnix;
    snapshot->pair.next.date = next.dateText();
    snapshot->pair.next.sequence = next.sequenceText();
    snapshot->pair.next.time = draws::localTimeText(nextDueUnix, calendar_.utcOffsetMinutes());
    snapshot_.store(std::move(snapshot));
}

} // namespace server
