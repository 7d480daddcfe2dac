/*
 * Keeps draws, early words and settings in one SQLite database through one connection. Each public
 * method that touches the data takes mutex_ for its whole run, because transactions, change counts
 * and error messages belong to the connection and would mix between threads. Writers share one
 * pattern: BEGIN IMMEDIATE, the statements, then commit, or rollBack on failure. The helpers
 * insertEach, commit and rollBack take no lock and rely on the caller holding it.
 */
#include "server/lottery/draw_store.h"

#include <algorithm>
#include <sqlite3.h>

namespace server {
namespace {

// A stored draw is never replaced: a draw of an issue already there changes nothing.
constexpr const char* kInsertDraw =
    "INSERT INTO draws (issue, date, sequence, time, result, seed_base, origin, origin_detail) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT (issue) DO NOTHING";
constexpr const char* kResultOfIssue = "SELECT result FROM draws WHERE issue = ?1";

// True when the draw was stored by this statement; `ran` false when the statement failed.
bool insertDraw(sqlite3* db, Statement& insert, const StoredDraw& stored, bool& ran) {
    const draws::DrawRecord& record = stored.draw;
    insert.bind(1, record.issueNumber());
    insert.bind(2, record.date);
    insert.bind(3, record.sequence);
    insert.bind(4, record.time);
    insert.bind(5, record.result);
    insert.bind(6, int64_t{record.seedBase});
    insert.bind(7, originName(stored.provenance.origin));
    insert.bind(8, stored.provenance.detail);
    ran = insert.runOnce();
    // DO NOTHING counts as a successful run, so the change count is what tells a stored draw (1)
    // from an issue already there (0).
    return ran && sqlite3_changes(db) > 0;
}

// The stored result of the issue; nothing when it is not stored (or the query failed: see finished()).
std::optional<std::string> resultOf(Statement& query, const std::string& issue) {
    query.bind(1, issue);
    std::optional<std::string> result;
    if (query.step()) {
        result = query.text(0);
    }
    // Frees the statement to be bound again for the next issue; insertEach and resultsOf reuse one
    // query for a whole list.
    query.reset();
    return result;
}

} // namespace

DrawStore::DrawStore(sqlite3* db) : db_(db) {}

DrawStore::~DrawStore() {
    // SQLite will not close a connection that still has prepared statements, so no Statement may
    // outlive the store.
    sqlite3_close(db_);
}

base::Result<std::unique_ptr<DrawStore>> DrawStore::open(const std::string& path, const StoreOptions& options,
                                                         ConnectionKind kind) {
    auto db = openConnection(path, kind, options);
    if (!db) {
        return db.failure();
    }
    // From here the store owns the connection, and an early return closes it.
    std::unique_ptr<DrawStore> store(new DrawStore(*db));
    // WAL keeps readers and the writer apart; NORMAL sync is durable across a crash of the process.
    auto ready = execute(store->db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    if (ready) {
        ready = migrateSchema(store->db_);
    }
    if (!ready) {
        return base::fail("开奖数据库 " + path + " 不可用：" + ready.error());
    }
    store->changedElsewhere(); // what is there now is what this connection starts from
    return store;
}

base::Result<std::vector<InsertResult>> DrawStore::insertNew(const std::vector<StoredDraw>& draws,
                                                             bool allOrNothing) {
    std::lock_guard lock(mutex_);
    // insertEach writes no entry for a draw it adds, so a default InsertResult has to mean Added.
    std::vector<InsertResult> results(draws.size());
    if (draws.empty()) {
        return results;
    }
    // Takes the write lock at the start, so no other connection can change an issue between the
    // insert and the comparison that follows it.
    if (auto begun = execute(db_, "BEGIN IMMEDIATE"); !begun) {
        return begun.failure();
    }
    if (!insertEach(draws, results)) {
        // Built before rollBack, which runs another statement on the connection and may replace
        // the error SQLite holds.
        std::string message = failure(db_, "保存开奖结果失败");
        rollBack();
        return base::fail(std::move(message));
    }
    const bool anyDifferent = std::any_of(results.begin(), results.end(), [](const InsertResult& result) {
        return result.outcome == InsertOutcome::Different;
    });
    // A new, a repeated and a contradicting draw come back as Withdrawn, Same and Different, with
    // nothing stored. Without allOrNothing the new one stays Added and is committed. Both are
    // successes to the caller, who must read the outcomes.
    if (allOrNothing && anyDifferent) {
        for (InsertResult& result : results) {
            if (result.outcome == InsertOutcome::Added) {
                result.outcome = InsertOutcome::Withdrawn;
            }
        }
        rollBack();
        return results;
    }
    if (auto committed = commit(); !committed) {
        return committed.failure();
    }
    return results;
}

bool DrawStore::insertEach(const std::vector<StoredDraw>& draws, std::vector<InsertResult>& results) {
    Statement insert(db_, kInsertDraw);
    Statement stored(db_, kResultOfIssue);
    bool ok = insert.ok() && stored.ok();
    for (size_t i = 0; ok && i < draws.size(); ++i) {
        if (insertDraw(db_, insert, draws[i], ok) || !ok) {
            continue;
        }
        // The issue was already there, perhaps from earlier in this same batch: 12345 followed by
        // 54321 for one issue makes the second Different. Only the result is compared, not the
        // time or seedBase.
        const auto storedResult = resultOf(stored, draws[i].draw.issueNumber());
        // An issue that conflicted must be readable within the same transaction, so finding
        // nothing here counts as a failure and undoes the batch.
        ok = storedResult.has_value();
        const bool same = ok && *storedResult == draws[i].draw.result;
        results[i] =
            InsertResult{same ? InsertOutcome::Same : InsertOutcome::Different, storedResult.value_or("")};
    }
    return ok;
}

base::Result<std::unordered_map<std::string, std::string>>
DrawStore::resultsOf(const std::vector<std::string>& issues) {
    std::lock_guard lock(mutex_);
    std::unordered_map<std::string, std::string> results;
    Statement query(db_, kResultOfIssue);
    for (const std::string& issue : issues) {
        if (auto result = resultOf(query, issue)) {
            // An issue that is not stored is simply absent from the map; a failed query discards
            // the whole answer.
            results.emplace(issue, std::move(*result));
        } else if (!query.finished()) {
            return base::fail(failure(db_, "读取开奖结果失败"));
        }
    }
    return results;
}

base::Result<std::string> DrawStore::replaceResult(const std::string& issue, const std::string& result) {
    std::lock_guard lock(mutex_);
    if (auto begun = execute(db_, "BEGIN IMMEDIATE"); !begun) {
        return begun.failure();
    }
    Statement stored(db_, kResultOfIssue);
    // Corrections add up in origin_detail: "a.csv" becomes "a.csv；人工更正，原为 12345", and a second
    // correction is appended after that. An empty detail gets no separator. The origin itself
    // stays as it was.
    Statement update(db_, "UPDATE draws SET result = ?2, origin_detail = "
                          "origin_detail || CASE WHEN origin_detail = '' THEN '' ELSE '；' END || ?3 "
                          "WHERE issue = ?1");
    const auto before = resultOf(stored, issue);
    if (!before) {
        std::string message =
            stored.finished() ? "库中没有第 " + issue + " 期" : failure(db_, "读取开奖结果失败");
        rollBack();
        return base::fail(std::move(message));
    }
    update.bind(1, issue);
    update.bind(2, result);
    update.bind(3, "人工更正，原为 " + *before);
    if (!update.runOnce()) {
        std::string message = failure(db_, "更正开奖结果失败");
        rollBack();
        return base::fail(std::move(message));
    }
    if (auto committed = commit(); !committed) {
        return committed.failure();
    }
    return *before;
}

bool DrawStore::changedElsewhere() {
    std::lock_guard lock(mutex_);
    // SQLite changes data_version when another connection commits, not for this connection's own
    // writes. If it goes from 5 to 6, this call returns true and the next one false.
    Statement query(db_, "PRAGMA data_version");
    if (!query.step()) {
        // dataVersion_ is left alone, so a change missed by a failed query is still reported by
        // the next call that succeeds.
        return false;
    }
    const int64_t version = query.number(0);
    const bool changed = version != dataVersion_;
    dataVersion_ = version;
    return changed;
}

base::Result<void> DrawStore::commit() {
    auto committed = execute(db_, "COMMIT");
    if (!committed) {
        rollBack(); // a transaction left open would refuse every later one
    }
    return committed;
}

void DrawStore::rollBack() {
    (void)execute(db_, "ROLLBACK");
}

base::Result<void> DrawStore::keepEarlyWords(const std::vector<KeptEarlyWord>& words,
                                             int64_t forgetDueBeforeUnix) {
    std::lock_guard lock(mutex_);
    if (auto begun = execute(db_, "BEGIN IMMEDIATE"); !begun) {
        return begun;
    }
    // A word that conflicts with a stored one leaves that row alone, including its
    // first_seen_unix.
    Statement insert(db_, "INSERT INTO early_words (issue, source, result, due_unix, first_seen_unix) "
                          "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT DO NOTHING");
    bool ok = insert.ok();
    for (size_t i = 0; ok && i < words.size(); ++i) {
        insert.bind(1, words[i].issue);
        insert.bind(2, words[i].source);
        insert.bind(3, words[i].result);
        insert.bind(4, words[i].dueUnix);
        insert.bind(5, words[i].firstSeenUnix);
        ok = insert.runOnce();
    }
    // Runs even when words is empty, and after the inserts, so a new word due before the limit
    // goes too. One due exactly at the limit stays, matching the >= in earlyWords.
    Statement forget(db_, "DELETE FROM early_words WHERE due_unix < ?1");
    forget.bind(1, forgetDueBeforeUnix);
    if (!ok || !forget.runOnce()) {
        std::string message = failure(db_, "保存提前给出的开奖失败");
        rollBack();
        return base::fail(std::move(message));
    }
    return commit();
}

base::Result<std::vector<KeptEarlyWord>> DrawStore::earlyWords(int64_t dueFromUnix) {
    std::lock_guard lock(mutex_);
    Statement query(db_, "SELECT issue, source, result, due_unix, first_seen_unix FROM early_words "
                         "WHERE due_unix >= ?1 ORDER BY issue, source, result");
    query.bind(1, dueFromUnix);
    std::vector<KeptEarlyWord> words;
    while (query.step()) {
        words.push_back(
            KeptEarlyWord{query.text(0), query.text(1), query.text(2), query.number(3), query.number(4)});
    }
    // step() also returns false on an error, so this check keeps a partly read list from passing
    // as complete.
    if (!query.finished()) {
        return base::fail(failure(db_, "读取提前给出的开奖失败"));
    }
    return words;
}

std::optional<std::string> DrawStore::setting(const std::string& key) {
    std::lock_guard lock(mutex_);
    Statement query(db_, "SELECT value FROM settings WHERE key = ?1");
    query.bind(1, key);
    // Nothing means that no row came back, whether the key is absent or the query failed; a stored
    // empty value comes back as an empty string.
    if (!query.step()) {
        return std::nullopt;
    }
    return query.text(0);
}

base::Result<void> DrawStore::setSettings(const std::vector<std::pair<std::string, std::string>>& settings) {
    std::lock_guard lock(mutex_);
    if (auto begun = execute(db_, "BEGIN IMMEDIATE"); !begun) {
        return begun;
    }
    // All pairs change in one transaction, so DrawMaker's interval and anchor cannot be saved
    // apart. If a key is given twice, the later value wins.
    Statement upsert(db_, "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                          "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    bool ok = upsert.ok();
    for (size_t i = 0; ok && i < settings.size(); ++i) {
        upsert.bind(1, settings[i].first);
        upsert.bind(2, settings[i].second);
        ok = upsert.runOnce();
    }
    if (!ok) {
        std::string message = failure(db_, "保存设置失败");
        rollBack();
        return base::fail(std::move(message));
    }
    return commit();
}

} // namespace server
