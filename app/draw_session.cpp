/*
 * Keeps the held draws in one vector whose front is the newest, which the lookups here rely on.
 */
#include "app/draw_session.h"

#include "draws/draw_watcher.h"

namespace app {

bool DrawSession::pollLatest(draws::DrawWatcher& watcher) {
    return watcher.poll(latestPair_);
}

void DrawSession::replaceRecentDraws(std::vector<draws::DrawRecord> newestFirst) {
    recent_ = std::move(newestFirst);
}

draws::DrawRecord DrawSession::newestHeld() const {
    return recent_.empty() ? draws::DrawRecord{} : recent_.front();
}

bool DrawSession::heads(const draws::DrawRecord& draw) const {
    return !recent_.empty() && recent_.front().date == draw.date && recent_.front().sequence == draw.sequence;
}

// Duplicates are not looked for: a draw already in front is held twice unless heads() is asked
// first.
void DrawSession::putInFront(const draws::DrawRecord& draw) {
    recent_.insert(recent_.begin(), draw);
}

} // namespace app
