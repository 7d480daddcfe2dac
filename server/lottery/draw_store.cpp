/*
 * Keeps draws and settings in one SQLite file through two connections, each guarded by its own
 * mutex. Opening sets up the schema on the writing connection, gives old rows an origin and then
 * opens the reading one. Batches and corrections run in transactions that end in commit() or
 * rollBack(), and an insert leaves a stored issue as it is. Lists of draws, counts and history
 * pages go to the reading connection; settings, look-ups by issue number and the check for foreign
 * changes use the writing one.
 */
#include "server/lottery/draw_store.h"

#include <sqlite3.h>

namespace server {
namespace {

// origin and origin_detail default to empty only for a database an older server writes again; open()
// gives such rows an origin.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS draws (
    issue TEXT PRIMARY KEY,
    date TEXT NOT NULL,
    sequence TEXT NOT NULL,
    time TEXT NOT NULL,
    result TEXT NOT NULL,
    seed_base INTEGER NOT NULL,
    origin TEXT NOT NULL DEFAULT '',
    origin_detail TEXT NOT NULL DEFAULT ''
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS draws_by_date ON draws (date);
CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
) WITHOUT ROWID;
)sql";

// sqlite3_exec runs both statements, and addOriginColumns() puts them in one transaction, so no
// database is left with just the first column. SQLite needs the default to add a NOT NULL column,
// and the empty origin marks the rows still to be given one.
constexpr const char* kAddOriginColumns =
    "ALTER TABLE draws ADD COLUMN origin TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE draws ADD COLUMN origin_detail TEXT NOT NULL DEFAULT '';";

// Rows without an origin: made before origins were kept.
constexpr const char* kGiveEarlierRowsAnOrigin = R"sql(
UPDATE draws SET
    origin = CASE WHEN EXISTS (SELECT 1 FROM settings WHERE key = ?1) THEN 'generated' ELSE 'imported' END,
    origin_detail = ?2
WHERE origin = ''
)sql";

// readDraws() reads these by position, 0 for date to 6 for origin_detail; a change of order here
// must be made there too.
constexpr const char* kColumns = "date, sequence, time, result, seed_base, origin, origin_detail";

// A prepared statement, finalized when it goes out of scope.
class Statement {
public:
    // A failed prepare leaves the pointer null, which is what ok() tests. Only the first statement
    // in the text is compiled.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
    // SQLite keeps its own copy of the SQL, so the string may be a temporary.
    Statement(sqlite3* db, const std::string& sql) : Statement(db, sql.c_str()) {}
    // Finalizing null does nothing. Statements must be gone before their connection closes, since
    // sqlite3_close refuses while one is left.
    ~Statement() { sqlite3_finalize(statement_); }
    // A copy would finalize the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }
    // Binding to a statement that failed to prepare does nothing; the caller sees !ok().
    void bind(int index, std::string_view text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the text may be a temporary that is
        // gone before the step. The length is passed because a string_view need not end in a zero.
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, int64_t number) { sqlite3_bind_int64(statement_, index, number); }
    std::string text(int column) const {
        // The text is fetched before its length: sqlite3_column_bytes then counts the bytes of
        // that same UTF-8 form.
        const auto* bytes = sqlite3_column_text(statement_, column);
        return bytes == nullptr ? std::string()
                                : std::string(reinterpret_cast<const char*>(bytes),
                                              static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
    }
    // Steps once and resets: true when the statement ran to its end.
    bool runOnce() {
        // A returned row counts as false too, so this suits statements that give no rows. The
        // reset makes the statement ready for new bindings.
        const bool done = sqlite3_step(statement_) == SQLITE_DONE;
        sqlite3_reset(statement_);
        return done;
    }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// SQLite's message describes the latest call on the connection, so build this text before rolling
// back or running anything else.
std::string failure(sqlite3* db, const std::string& what) {
    return what + "：" + sqlite3_errmsg(db);
}

// A stored draw is never replaced: a draw of an issue already there changes nothing.
constexpr const char* kInsertDraw =
    "INSERT INTO draws (issue, date, sequence, time, result, seed_base, origin, origin_detail) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT (issue) DO NOTHING";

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
    // All eight parameters are bound anew on each call, so the reused statement carries nothing
    // over from the draw before.
    ran = insert.runOnce();
    // A conflict runs to its end without an error but changes 0 rows; that is how an issue already
    // stored is told from a new one.
    return ran && sqlite3_changes(db) > 0;
}

// Looks up one issue with a reusable query whose first column is the result; nothing when no row
// comes back.
std::optional<std::string> resultOf(Statement& query, const std::string& issue) {
    query.bind(1, issue);
    std::optional<std::string> result;
    if (sqlite3_step(query.get()) == SQLITE_ROW) {
        result = query.text(0);
    }
    // The text has been copied out by now; the reset ends the read and frees the query for the
    // next issue.
    sqlite3_reset(query.get());
    return result;
}

sqlite3* openConnection(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    // FULLMUTEX has SQLite serialize calls on the connection. The store's own mutexes are still
    // needed, because a step, its change count and its error message belong together.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = "无法打开开奖数据库 " + path + (db != nullptr ? std::string("：") + sqlite3_errmsg(db) : "");
        // A failed open usually still yields a handle, which holds the message and must be closed.
        sqlite3_close(db);
        return nullptr;
    }
    // When another process holds the lock, a statement waits up to 5 seconds before it fails as
    // busy.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

} // namespace

// Takes ownership of both connections; the reader is null until open() has prepared the database.
DrawStore::DrawStore(sqlite3* writer, sqlite3* reader) : db_(writer), reader_(reader) {}

DrawStore::~DrawStore() {
    // Closing null does nothing, which covers a store given up before its reader was opened.
    sqlite3_close(reader_);
    sqlite3_close(db_);
}

std::unique_ptr<DrawStore> DrawStore::open(const std::string& path, std::string& error) {
    sqlite3* writer = openConnection(path, error);
    if (writer == nullptr) {
        return nullptr;
    }
    // The store owns the writer from here on, so each early return below closes it.
    std::unique_ptr<DrawStore> store(new DrawStore(writer, nullptr));
    // WAL keeps readers and the writer apart; NORMAL sync is durable across a crash of the process.
    if (!store->execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error) ||
        !store->execute(kSchema, error) || !store->addOriginColumns(error)) {
        error = "开奖数据库 " + path + " 不可用：" + error;
        return nullptr;
    }
    // Opened last, so that the reader finds the tables and both origin columns its queries name.
    store->reader_ = openConnection(path, error);
    if (store->reader_ == nullptr) {
        return nullptr;
    }
    store->changedElsewhere(); // what is there now is what this connection starts from
    return store;
}

// Runs at each opening. A fresh database already has the columns from the schema, so the ALTER
// step is skipped and the update finds no rows.
bool DrawStore::addOriginColumns(std::string& error) {
    bool hasOrigin = false;
    {
        // The inner scope finalizes this look-up before the table it reads about is altered.
        Statement columns(db_, "SELECT 1 FROM pragma_table_info('draws') WHERE name = 'origin'");
        hasOrigin = columns.ok() && sqlite3_step(columns.get()) == SQLITE_ROW;
    }
    if (!hasOrigin && !execute("BEGIN IMMEDIATE", error)) {
        return false;
    }
    if (!hasOrigin && (!execute(kAddOriginColumns, error) || !commit(error))) {
        // After a failed commit() the transaction is closed already; the second ROLLBACK then
        // fails and is ignored.
        rollBack();
        return false;
    }
    Statement update(db_, kGiveEarlierRowsAnOrigin);
    update.bind(1, std::string_view(kIntervalSettingKey));
    update.bind(2, std::string_view(kEarlierRows));
    // This commits by itself. If it fails, the rows keep their empty origin and the next opening
    // tries them again.
    if (!update.ok() || !update.runOnce()) {
        error = failure(db_, "为已存的开奖记下来源失败");
        return false;
    }
    return true;
}

bool DrawStore::execute(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite allocates the message, so it is copied into `error` and then released with
        // sqlite3_free, which accepts null.
        error = message != nullptr ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Inserts draw by draw and looks up the stored result wherever an insert changed nothing. Say A is
// new and B is stored with another result: the outcomes are Added and Different, B's stored result
// stays, and with `allOrNothing` A becomes Withdrawn. An issue that comes twice in one batch meets
// its own first row and is reported as Same or Different.
bool DrawStore::insertNew(const std::vector<StoredDraw>& draws, bool allOrNothing,
                          std::vector<InsertResult>& results, std::string& error) {
    std::lock_guard lock(mutex_);
    // Each entry starts as Added, so the loop writes just the exceptions. The outcomes count only
    // when the function returns true.
    results.assign(draws.size(), InsertResult{});
    if (draws.empty()) {
        return true;
    }
    // IMMEDIATE takes the write lock at the start, so waiting for another process happens here and
    // not halfway through the batch.
    if (!execute("BEGIN IMMEDIATE", error)) {
        return false;
    }
    Statement insert(db_, kInsertDraw);
    Statement stored(db_, "SELECT result FROM draws WHERE issue = ?1");
    bool ok = insert.ok() && stored.ok();
    bool anyDifferent = false;
    for (size_t i = 0; ok && i < draws.size(); ++i) {
        // `ok` receives whether the insert ran. Past this line the insert ran but stored nothing,
        // so the issue must be there already.
        if (insertDraw(db_, insert, draws[i], ok) || !ok) {
            continue;
        }
        const auto storedResult = resultOf(stored, draws[i].draw.issueNumber());
        // The conflict proved that the row exists, so a look-up without a row means the database
        // failed.
        ok = storedResult.has_value();
        const bool same = ok && *storedResult == draws[i].draw.result;
        results[i] =
            InsertResult{same ? InsertOutcome::Same : InsertOutcome::Different, storedResult.value_or("")};
        anyDifferent = anyDifferent || (ok && !same);
    }
    if (!ok) {
        // Read the message first: the rollback is another call and may replace it.
        error = failure(db_, "保存开奖结果失败");
        rollBack();
        return false;
    }
    if (allOrNothing && anyDifferent) {
        // The rollback takes back the new rows, so their outcome changes; Same and Different still
        // describe what is stored. The result is true because the database did not fail.
        for (InsertResult& result : results) {
            if (result.outcome == InsertOutcome::Added) {
                result.outcome = InsertOutcome::Withdrawn;
            }
        }
        rollBack();
        return true;
    }
    return commit(error);
}

// Issues that are not stored are simply missing from `out`. After a failure it may hold part of
// the answer.
bool DrawStore::resultsOf(const std::vector<std::string>& issues,
                          std::unordered_map<std::string, std::string>& out, std::string& error) {
    std::lock_guard lock(mutex_);
    out.clear();
    Statement query(db_, "SELECT result FROM draws WHERE issue = ?1");
    if (!query.ok()) {
        error = failure(db_, "读取开奖结果失败");
        return false;
    }
    for (const std::string& issue : issues) {
        query.bind(1, issue);
        // The code is kept because the query is reset before the code is judged; the statement is
        // thus ready for the next issue on each path.
        const int step = sqlite3_step(query.get());
        if (step == SQLITE_ROW) {
            out.emplace(issue, query.text(0));
        }
        sqlite3_reset(query.get());
        if (step != SQLITE_ROW && step != SQLITE_DONE) {
            error = failure(db_, "读取开奖结果失败");
            return false;
        }
    }
    return true;
}

// Reads the old result and updates it within one transaction, so no other process can change the
// draw between the two and the note names the result that was really replaced.
bool DrawStore::replaceResult(const std::string& issue, const std::string& result, std::string& oldResult,
                              std::string& error) {
    std::lock_guard lock(mutex_);
    oldResult.clear();
    if (!execute("BEGIN IMMEDIATE", error)) {
        return false;
    }
    Statement stored(db_, "SELECT result FROM draws WHERE issue = ?1");
    // The note is appended, so repeated corrections all stay on record. An empty detail becomes
    // "人工更正，原为 12345" when 12345 is replaced; a detail already there is kept in front, joined by
    // "；".
    Statement update(db_, "UPDATE draws SET result = ?2, origin_detail = "
                          "origin_detail || CASE WHEN origin_detail = '' THEN '' ELSE '；' END || ?3 "
                          "WHERE issue = ?1");
    const auto before = stored.ok() ? resultOf(stored, issue) : std::nullopt;
    if (!before) {
        error = stored.ok() ? "库中没有第 " + issue + " 期" : failure(db_, "读取开奖结果失败");
        rollBack();
        return false;
    }
    oldResult = *before;
    update.bind(1, issue);
    update.bind(2, result);
    update.bind(3, "人工更正，原为 " + oldResult);
    if (!update.ok() || !update.runOnce()) {
        error = failure(db_, "更正开奖结果失败");
        rollBack();
        return false;
    }
    return commit(error);
}

// data_version moves when another connection commits and stays put for this connection's own
// writes. Its values can be compared only on one connection, so this must keep using db_.
bool DrawStore::changedElsewhere() {
    std::lock_guard lock(mutex_);
    Statement query(db_, "PRAGMA data_version");
    if (!query.ok() || sqlite3_step(query.get()) != SQLITE_ROW) {
        // dataVersion_ is left alone here, so a change missed by a failed read is still reported
        // by a later call.
        return false;
    }
    const int64_t version = sqlite3_column_int64(query.get(), 0);
    const bool changed = version != dataVersion_;
    dataVersion_ = version;
    return changed;
}

bool DrawStore::commit(std::string& error) {
    if (execute("COMMIT", error)) {
        return true;
    }
    rollBack(); // a transaction left open would refuse every later one
    return false;
}

void DrawStore::rollBack() {
    std::string ignored;
    // A failure is ignored: SQLite ends some transactions itself after an error, and then nothing
    // is left to roll back.
    execute("ROLLBACK", ignored);
}

// Runs a query of kColumns over the reading connection; `key` binds ?1 when not empty and `count`
// binds ?2 when not negative.
bool DrawStore::readDraws(const char* sql, const std::string& key, int64_t count,
                          std::vector<StoredDraw>& out, std::string& error) {
    std::lock_guard lock(readerMutex_);
    out.clear();
    // `sql` is fixed text from the callers in this class; values go in through bindings and never
    // into the text.
    Statement query(reader_, std::string("SELECT ") + kColumns + " FROM draws " + sql);
    if (!query.ok()) {
        error = failure(reader_, "读取开奖结果失败");
        return false;
    }
    // A clause that names only ?2 still counts as having a first parameter; left unbound it is
    // NULL and is not used.
    if (!key.empty()) {
        query.bind(1, key);
    }
    // A count of 0 is bound as well and gives no rows; a negative one is for clauses without a
    // limit.
    if (count >= 0) {
        query.bind(2, count);
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(query.get())) == SQLITE_ROW) {
        StoredDraw stored;
        draws::DrawRecord& record = stored.draw;
        record.date = query.text(0);
        record.sequence = query.text(1);
        record.time = query.text(2);
        record.result = query.text(3);
        record.seedBase = static_cast<int32_t>(sqlite3_column_int64(query.get(), 4));
        // Only an older server writes a row without an origin; taken for made up until open() names it.
        stored.provenance.origin = originFromName(query.text(5)).value_or(DrawOrigin::Generated);
        stored.provenance.detail = query.text(6);
        out.push_back(std::move(stored));
    }
    // The loop also ends on an error, which must not pass for the end of the rows. `out` then
    // holds the rows read so far.
    if (step != SQLITE_DONE) {
        error = failure(reader_, "读取开奖结果失败");
        return false;
    }
    return true;
}

namespace {

// Drops the provenance for callers that want the plain records; order is kept and the records are
// moved, not copied.
std::vector<draws::DrawRecord> recordsOf(std::vector<StoredDraw>&& stored) {
    std::vector<draws::DrawRecord> records;
    records.reserve(stored.size());
    for (StoredDraw& draw : stored) {
        records.push_back(std::move(draw.draw));
    }
    return records;
}

} // namespace

bool DrawStore::newest(int count, std::vector<StoredDraw>& out, std::string& error,
                       const std::optional<std::string>& atMost) {
    // Issues sort as text, which is draw order while the numbers have equal length: 20170204053
    // comes before 20170204120, and both before 20170205001.
    return atMost ? readDraws("WHERE issue <= ?1 ORDER BY issue DESC LIMIT ?2", *atMost, count, out, error)
                  : readDraws("ORDER BY issue DESC LIMIT ?2", "", count, out, error);
}

bool DrawStore::newest(int count, std::vector<draws::DrawRecord>& out, std::string& error,
                       const std::optional<std::string>& atMost) {
    std::vector<StoredDraw> stored;
    const bool ok = newest(count, stored, error, atMost);
    out = recordsOf(std::move(stored));
    return ok;
}

bool DrawStore::ofDate(const std::string& date, std::vector<StoredDraw>& out, std::string& error) {
    // -1 leaves ?2 unbound, as this clause has no limit. The draws_by_date index serves the date
    // condition.
    return readDraws("WHERE date = ?1 ORDER BY issue DESC", date, -1, out, error);
}

bool DrawStore::ofDate(const std::string& date, std::vector<draws::DrawRecord>& out, std::string& error) {
    std::vector<StoredDraw> stored;
    const bool ok = ofDate(date, stored, error);
    out = recordsOf(std::move(stored));
    return ok;
}

// Nothing means the count could not be read, which callers can tell from a true 0.
std::optional<int64_t> DrawStore::countOf(DrawOrigin origin) {
    std::lock_guard lock(readerMutex_);
    Statement query(reader_, "SELECT COUNT(*) FROM draws WHERE origin = ?1");
    query.bind(1, originName(origin));
    if (!query.ok() || sqlite3_step(query.get()) != SQLITE_ROW) {
        return std::nullopt;
    }
    return sqlite3_column_int64(query.get(), 0);
}

// The caller passes the last issue of one page as `after` for the next. Seeking by issue keeps
// pages steady while newer draws are added, where a row offset from the newest end would shift. An
// empty `after` sorts before every issue number.
bool DrawStore::resultsAfter(const std::string& after, const std::string& last, int count,
                             std::vector<StoredResult>& out, std::string& error) {
    std::lock_guard lock(readerMutex_);
    Statement query(
        reader_, "SELECT issue, result FROM draws WHERE issue > ?1 AND issue <= ?2 ORDER BY issue LIMIT ?3");
    if (!query.ok()) {
        error = failure(reader_, "读取开奖结果失败");
        return false;
    }
    query.bind(1, after);
    query.bind(2, last);
    query.bind(3, int64_t{count});
    out.clear();
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(query.get())) == SQLITE_ROW) {
        out.push_back(StoredResult{query.text(0), query.text(1)});
    }
    if (step != SQLITE_DONE) {
        error = failure(reader_, "读取开奖结果失败");
        return false;
    }
    return true;
}

// A missing key and a failed read both give nothing; a key stored with an empty value gives an
// empty string.
std::optional<std::string> DrawStore::setting(const std::string& key) {
    std::lock_guard lock(mutex_);
    Statement query(db_, "SELECT value FROM settings WHERE key = ?1");
    if (!query.ok()) {
        return std::nullopt;
    }
    query.bind(1, key);
    if (sqlite3_step(query.get()) != SQLITE_ROW) {
        return std::nullopt;
    }
    return query.text(0);
}

// Outside a transaction, so each call commits by itself as soon as it succeeds.
bool DrawStore::setSetting(const std::string& key, const std::string& value, std::string& error) {
    std::lock_guard lock(mutex_);
    Statement upsert(db_, "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                          "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    if (!upsert.ok()) {
        error = failure(db_, "保存设置失败");
        return false;
    }
    upsert.bind(1, key);
    upsert.bind(2, value);
    if (!upsert.runOnce()) {
        error = failure(db_, "保存设置失败");
        return false;
    }
    return true;
}

} // namespace server
