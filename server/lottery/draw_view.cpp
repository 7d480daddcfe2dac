/*
 * Reads stored draws over a read-only SQLite connection and turns the rows into StoredDraw or
 * StoredResult values. newest() and ofDate() hand the tail of a query to readDraws(), while
 * resultsAfter() and countOf() run statements of their own. The reads share one connection and one
 * mutex, which is held until the statement is gone. SightRule supplies the upper issue that
 * newest() puts into its query.
 */
#include "server/lottery/draw_view.h"

#include <sqlite3.h>

namespace server {
namespace {

// storedDrawOf reads these columns by position, so a name moved or inserted here means renumbering
// there.
constexpr const char* kColumns = "date, sequence, time, result, seed_base, origin, origin_detail";
constexpr const char* kReadFailed = "读取开奖结果失败";

StoredDraw storedDrawOf(const Statement& query) {
    StoredDraw stored;
    draws::DrawRecord& record = stored.draw;
    record.date = query.text(0);
    record.sequence = query.text(1);
    record.time = query.text(2);
    record.result = query.text(3);
    record.seedBase = static_cast<int32_t>(query.number(4));
    // Only an older server writes a row without an origin; taken for made up.
    stored.provenance.origin = originFromName(query.text(5)).value_or(DrawOrigin::Generated);
    stored.provenance.detail = query.text(6);
    return stored;
}

} // namespace

std::vector<draws::DrawRecord> recordsOf(const std::vector<StoredDraw>& stored) {
    std::vector<draws::DrawRecord> records;
    records.reserve(stored.size());
    for (const StoredDraw& draw : stored) {
        records.push_back(draw.draw);
    }
    return records;
}

// An empty calendar_ comes only from everything(), which also leaves clock_ null, so the calendar
// must be tested before the clock is read. With earlySeconds_ at 5 and the clock at 1000, the
// calendar is asked for the latest issue due at 1005.
std::optional<std::string> SightRule::newestIssue() const {
    if (!calendar_) {
        return std::nullopt;
    }
    return calendar_->latestDueAt(clock_->unixSeconds() + earlySeconds_).number();
}

DrawView::DrawView(sqlite3* db, SightRule sight) : db_(db), sight_(std::move(sight)) {}

DrawView::~DrawView() {
    sqlite3_close(db_);
}

base::Result<std::unique_ptr<DrawView>> DrawView::open(const std::string& path, SightRule sight,
                                                       const StoreOptions& options) {
    auto db = openConnection(path, ConnectionKind::ReadsOnly, options);
    if (!db) {
        return db.failure();
    }
    return std::unique_ptr<DrawView>(new DrawView(*db, std::move(sight)));
}

// Runs a query of kColumns; `key` binds ?1 when not empty and `count` binds ?2 when not negative.
base::Result<std::vector<StoredDraw>> DrawView::readDraws(const char* sql, const std::string& key,
                                                          int64_t count) const {
    std::lock_guard lock(mutex_);
    Statement query(db_, std::string("SELECT ") + kColumns + " FROM draws " + sql);
    if (!key.empty()) {
        query.bind(1, key);
    }
    if (count >= 0) {
        query.bind(2, count);
    }
    std::vector<StoredDraw> draws;
    while (query.step()) {
        draws.push_back(storedDrawOf(query));
    }
    // The loop also ends when a step fails; without this check a read that broke off halfway would
    // pass for a complete, shorter list.
    if (!query.finished()) {
        return base::fail(failure(db_, kReadFailed));
    }
    return draws;
}

base::Result<std::vector<StoredDraw>> DrawView::newest(int count) const {
    const auto atMost = sight_.newestIssue();
    // Without a bound the SQL has no ?1, but the limit keeps the number ?2 because readDraws binds
    // the count at that index.
    return atMost ? readDraws("WHERE issue <= ?1 ORDER BY issue DESC LIMIT ?2", *atMost, count)
                  : readDraws("ORDER BY issue DESC LIMIT ?2", "", count);
}

base::Result<std::vector<StoredDraw>> DrawView::ofDate(const std::string& date) const {
    return readDraws("WHERE date = ?1 ORDER BY issue DESC", date, -1);
}

// The range leaves out `after` and includes `last`, so passing the last issue of one page as the
// next `after` repeats no row.
base::Result<std::vector<StoredResult>> DrawView::resultsAfter(const std::string& after,
                                                               const std::string& last, int count) const {
    std::lock_guard lock(mutex_);
    Statement query(
        db_, "SELECT issue, result FROM draws WHERE issue > ?1 AND issue <= ?2 ORDER BY issue LIMIT ?3");
    query.bind(1, after);
    query.bind(2, last);
    query.bind(3, int64_t{count});
    std::vector<StoredResult> results;
    while (query.step()) {
        results.push_back(StoredResult{query.text(0), query.text(1)});
    }
    if (!query.finished()) {
        return base::fail(failure(db_, kReadFailed));
    }
    return results;
}

std::optional<int64_t> DrawView::countOf(DrawOrigin origin) const {
    std::lock_guard lock(mutex_);
    Statement query(db_, "SELECT COUNT(*) FROM draws WHERE origin = ?1");
    query.bind(1, originName(origin));
    // COUNT(*) gives a row even when nothing matches, so no row means the query failed: none found
    // is 0, a failure is nullopt.
    if (!query.step()) {
        return std::nullopt;
    }
    return query.number(0);
}

} // namespace server
