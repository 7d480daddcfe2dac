#include "server/lottery/draw_store.h"

#include <sqlite3.h>

namespace server {
namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS draws (
    issue TEXT PRIMARY KEY,
    date TEXT NOT NULL,
    sequence TEXT NOT NULL,
    time TEXT NOT NULL,
    result TEXT NOT NULL,
    seed_base INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS draws_by_date ON draws (date);
CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
) WITHOUT ROWID;
)sql";

// A prepared statement, finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }
    // Binding to a statement that failed to prepare does nothing; the caller sees !ok().
    void bind(int index, const std::string& text) {
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, int64_t number) { sqlite3_bind_int64(statement_, index, number); }
    std::string text(int column) const {
        const auto* bytes = sqlite3_column_text(statement_, column);
        return bytes == nullptr ? std::string()
                                : std::string(reinterpret_cast<const char*>(bytes),
                                              static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
    }

private:
    sqlite3_stmt* statement_ = nullptr;
};

std::string failure(sqlite3* db, const std::string& what) {
    return what + "：" + sqlite3_errmsg(db);
}

// A stored draw is never replaced: a draw of an issue already there changes nothing.
constexpr const char* kInsertDraw = "INSERT INTO draws (issue, date, sequence, time, result, seed_base) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (issue) DO NOTHING";

bool insertDraw(Statement& insert, const draws::DrawRecord& record) {
    insert.bind(1, record.issueNumber());
    insert.bind(2, record.date);
    insert.bind(3, record.sequence);
    insert.bind(4, record.time);
    insert.bind(5, record.result);
    insert.bind(6, int64_t{record.seedBase});
    const bool done = sqlite3_step(insert.get()) == SQLITE_DONE;
    sqlite3_reset(insert.get());
    return done;
}

std::optional<std::string> resultOf(Statement& query, const std::string& issue) {
    query.bind(1, issue);
    std::optional<std::string> result;
    if (sqlite3_step(query.get()) == SQLITE_ROW) {
        result = query.text(0);
    }
    sqlite3_reset(query.get());
    return result;
}

void noteAdded(const std::string& issue, AddReport& report) {
    if (report.added++ == 0 || issue < report.oldestAdded) {
        report.oldestAdded = issue;
    }
    if (issue > report.newestAdded) {
        report.newestAdded = issue;
    }
}

} // namespace

std::string addedDrawsText(const AddReport& report) {
    if (report.added == 0) {
        return "没有新的开奖";
    }
    return "新增 " + std::to_string(report.added) + " 期（" + report.oldestAdded + " 至 " +
           report.newestAdded + "）";
}

DrawStore::DrawStore(sqlite3* db) : db_(db) {}

DrawStore::~DrawStore() {
    sqlite3_close(db_);
}

std::unique_ptr<DrawStore> DrawStore::open(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = "无法打开开奖数据库 " + path + (db != nullptr ? std::string("：") + sqlite3_errmsg(db) : "");
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<DrawStore> store(new DrawStore(db));
    sqlite3_busy_timeout(db, 5000);
    // WAL keeps readers and the writer apart; NORMAL sync is durable across a crash of the process.
    if (!store->execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error) ||
        !store->execute(kSchema, error)) {
        error = "开奖数据库 " + path + " 不可用：" + error;
        return nullptr;
    }
    store->changedElsewhere(); // what is there now is what this connection starts from
    return store;
}

bool DrawStore::execute(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message != nullptr ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool DrawStore::add(const std::vector<draws::DrawRecord>& records, std::string& error) {
    std::lock_guard lock(mutex_);
    if (!execute("BEGIN IMMEDIATE", error)) {
        return false;
    }
    Statement insert(db_, kInsertDraw);
    bool ok = insert.ok();
    for (size_t i = 0; ok && i < records.size(); ++i) {
        ok = insertDraw(insert, records[i]);
    }
    if (!ok) {
        error = failure(db_, "保存开奖结果失败");
        rollBack();
        return false;
    }
    return commit(error);
}

bool DrawStore::addNew(const std::vector<draws::DrawRecord>& records, AddReport& report, std::string& error) {
    std::lock_guard lock(mutex_);
    report = AddReport{};
    if (!execute("BEGIN IMMEDIATE", error)) {
        return false;
    }
    Statement insert(db_, kInsertDraw);
    Statement stored(db_, "SELECT result FROM draws WHERE issue = ?1");
    bool ok = insert.ok() && stored.ok();
    for (size_t i = 0; ok && i < records.size(); ++i) {
        const auto& record = records[i];
        if (!insertDraw(insert, record)) {
            ok = false;
        } else if (sqlite3_changes(db_) == 1) {
            noteAdded(record.issueNumber(), report);
        } else if (const auto storedResult = resultOf(stored, record.issueNumber()); !storedResult) {
            ok = false;
        } else if (*storedResult == record.result) {
            ++report.skipped;
        } else {
            report = AddReport{.contradicted = record, .storedResult = *storedResult};
            error = "第 " + record.issueNumber() + " 期已存的开奖号码是 " + *storedResult + "，与新来的 " +
                    record.result + " 不符";
            rollBack();
            return false;
        }
    }
    if (!ok) {
        error = failure(db_, "保存开奖结果失败");
        report = AddReport{};
        rollBack();
        return false;
    }
    if (!commit(error)) {
        report = AddReport{};
        return false;
    }
    return true;
}

bool DrawStore::changedElsewhere() {
    std::lock_guard lock(mutex_);
    Statement query(db_, "PRAGMA data_version");
    if (!query.ok() || sqlite3_step(query.get()) != SQLITE_ROW) {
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
    execute("ROLLBACK", ignored);
}

namespace {

// Runs a query whose columns are date, sequence, time, result, seed_base and collects its rows.
bool collectDraws(sqlite3* db, Statement& query, std::vector<draws::DrawRecord>& out, std::string& error) {
    if (!query.ok()) {
        error = failure(db, "读取开奖结果失败");
        return false;
    }
    out.clear();
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(query.get())) == SQLITE_ROW) {
        draws::DrawRecord record;
        record.date = query.text(0);
        record.sequence = query.text(1);
        record.time = query.text(2);
        record.result = query.text(3);
        record.seedBase = static_cast<int32_t>(sqlite3_column_int64(query.get(), 4));
        out.push_back(std::move(record));
    }
    if (step != SQLITE_DONE) {
        error = failure(db, "读取开奖结果失败");
        return false;
    }
    return true;
}

} // namespace

bool DrawStore::newest(int count, std::vector<draws::DrawRecord>& out, std::string& error) {
    std::lock_guard lock(mutex_);
    Statement query(db_,
                    "SELECT date, sequence, time, result, seed_base FROM draws ORDER BY issue DESC LIMIT ?1");
    query.bind(1, int64_t{count});
    return collectDraws(db_, query, out, error);
}

bool DrawStore::ofDate(const std::string& date, std::vector<draws::DrawRecord>& out, std::string& error) {
    std::lock_guard lock(mutex_);
    Statement query(db_, "SELECT date, sequence, time, result, seed_base FROM draws WHERE date = ?1 "
                         "ORDER BY issue DESC");
    query.bind(1, date);
    return collectDraws(db_, query, out, error);
}

bool DrawStore::resultsAfter(const std::string& after, const std::string& last, int count,
                             std::vector<StoredResult>& out, std::string& error) {
    std::lock_guard lock(mutex_);
    Statement query(
        db_, "SELECT issue, result FROM draws WHERE issue > ?1 AND issue <= ?2 ORDER BY issue LIMIT ?3");
    if (!query.ok()) {
        error = failure(db_, "读取开奖结果失败");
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
        error = failure(db_, "读取开奖结果失败");
        return false;
    }
    return true;
}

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
    if (sqlite3_step(upsert.get()) != SQLITE_DONE) {
        error = failure(db_, "保存设置失败");
        return false;
    }
    return true;
}

} // namespace server
