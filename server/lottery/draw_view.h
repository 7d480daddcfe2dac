#pragma once
// The store as its readers see it: a read-only connection of its own (so that no answer waits behind a
// write, another process's long import included) under the lottery's rule of sight (SightRule). Every
// reader of stored draws reads here: the protocol's tables, the results feed, the panel and its
// statistics, the figures. Thread-safe; one read at a time on the connection.
//
// The rule of sight: a lottery that takes only real draws shows a stored draw once it is due (the
// door's kMostSecondsEarly included), so that a row stored ahead of its time by an older server stays out of
// sight until its time comes; made-up draws run at their own pace and are shown when made.

#include "base/result.h"
#include "clock/clock.h"
#include "draws/lottery_calendar.h"
#include "server/lottery/draw_store.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace server {

// One stored draw as a pass over the whole history reads it.
struct StoredResult {
    std::string issue; // 20170204053
    std::string result;
};

// Which stored draws a reader may see now.
class SightRule {
public:
    // Every stored draw (made-up draws at their own pace; the operator's commands; tests).
    static SightRule everything() { return SightRule(std::nullopt, nullptr); }
    // The draws due by the clock, `earlySeconds` before their time included.
    static SightRule dueBy(draws::LotteryCalendar calendar, const clocks::Clock& clock,
                           int64_t earlySeconds) {
        return SightRule(std::move(calendar), &clock, earlySeconds);
    }

    // The newest issue in sight now; nothing when every stored draw is.
    std::optional<std::string> newestIssue() const;

private:
    SightRule(std::optional<draws::LotteryCalendar> calendar, const clocks::Clock* clock,
              int64_t earlySeconds = 0)
        : calendar_(std::move(calendar)), clock_(clock), earlySeconds_(earlySeconds) {}

    std::optional<draws::LotteryCalendar> calendar_;
    const clocks::Clock* clock_;
    int64_t earlySeconds_;
};

// The draws alone, without their provenance, in the same order.
std::vector<draws::DrawRecord> recordsOf(const std::vector<StoredDraw>& stored);

class DrawView {
public:
    // A reading connection to the store at `path`, which DrawStore::open has made.
    static base::Result<std::unique_ptr<DrawView>> open(const std::string& path,
                                                        SightRule sight = SightRule::everything(),
                                                        const StoreOptions& options = {});
    ~DrawView();
    DrawView(const DrawView&) = delete;
    DrawView& operator=(const DrawView&) = delete;

    // The `count` newest draws in sight, newest first.
    base::Result<std::vector<StoredDraw>> newest(int count) const;
    // Every draw of one day (date as eight digits), newest first.
    base::Result<std::vector<StoredDraw>> ofDate(const std::string& date) const;
    // Up to `count` draws after the issue `after` (empty: from the first) and up to `last`, oldest first,
    // issue and result only: a pass over years of draws reads them a page at a time, and other
    // questions to the store wait for a page at most.
    base::Result<std::vector<StoredResult>> resultsAfter(const std::string& after, const std::string& last,
                                                         int count) const;
    // How many stored draws have the origin.
    std::optional<int64_t> countOf(DrawOrigin origin) const;

    const SightRule& sight() const { return sight_; }

private:
    DrawView(sqlite3* db, SightRule sight);
    base::Result<std::vector<StoredDraw>> readDraws(const char* sql, const std::string& key,
                                                    int64_t count) const;

    sqlite3* db_;
    SightRule sight_;
    mutable std::mutex mutex_;
};

} // namespace server
