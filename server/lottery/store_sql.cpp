/*
 * Wraps SQLite's C calls: openConnection() gives a connection with the store's busy time-out,
 * execute() runs statements without rows, and Statement owns a prepared one. Statement reports no
 * error itself; callers ask finished() or runOnce() and fetch the message with failure() before
 * another call on the connection replaces it.
 */
#include "server/lottery/store_sql.h"

#include <sqlite3.h>

namespace server {

base::Result<sqlite3*> openConnection(const std::string& path, ConnectionKind kind,
                                      const StoreOptions& options) {
    sqlite3* db = nullptr;
    const int access =
        kind == ConnectionKind::Writes ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    // FULLMUTEX makes SQLite serialize calls on this connection, so threads may share it.
    if (sqlite3_open_v2(path.c_str(), &db, access | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        // A failed open usually still leaves a handle, which holds the message and must be closed
        // after it is read. Closing null does nothing.
        std::string message =
            "无法打开开奖数据库 " + path + (db != nullptr ? std::string("：") + sqlite3_errmsg(db) : "");
        sqlite3_close(db);
        return base::fail(std::move(message));
    }
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    return db;
}

std::string failure(sqlite3* db, const std::string& what) {
    return what + "：" + sqlite3_errmsg(db);
}

base::Result<void> execute(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message != nullptr ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return base::fail(std::move(text));
    }
    return base::ok();
}

// A failed prepare leaves statement_ null; step() then records SQLITE_MISUSE, so finished() is
// false.
Statement::Statement(sqlite3* db, const char* sql) {
    sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

void Statement::bind(int index, std::string_view text) {
    // TRANSIENT has SQLite copy the text, so the caller's view may end before the step.
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void Statement::bind(int index, int64_t number) {
    sqlite3_bind_int64(statement_, index, number);
}

std::string Statement::text(int column) const {
    // The text is fetched before its byte count, since fetching may convert the value. A NULL
    // column reads as an empty string.
    const auto* bytes = sqlite3_column_text(statement_, column);
    return bytes == nullptr ? std::string()
                            : std::string(reinterpret_cast<const char*>(bytes),
                                          static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

int64_t Statement::number(int column) const {
    return sqlite3_column_int64(statement_, column);
}

bool Statement::step() {
    lastStep_ = statement_ != nullptr ? sqlite3_step(statement_) : SQLITE_MISUSE;
    return lastStep_ == SQLITE_ROW;
}

// reset() leaves lastStep_ alone, so finished() still judges the step. A statement that returns a
// row therefore counts as not finished.
bool Statement::runOnce() {
    step();
    reset();
    return finished();
}

void Statement::reset() {
    sqlite3_reset(statement_);
}

} // namespace server
