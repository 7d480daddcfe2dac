#pragma once
// What the store's two sides (draw_store.h writes, draw_view.h reads) share of SQLite: a connection
// opened with the store's options, a prepared statement that binds every value, and the text of a
// failure. Only the lottery's room uses it.

#include "base/result.h"
#include "server/lottery/store_options.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

enum class ConnectionKind { Writes, ReadsOnly };

// Opens a connection to the database at `path` (a writing one creates the file).
base::Result<sqlite3*> openConnection(const std::string& path, ConnectionKind kind,
                                      const StoreOptions& options);

// "what：SQLite's message".
std::string failure(sqlite3* db, const std::string& what);

// Runs statements without results; SQLite's message on failure.
base::Result<void> execute(sqlite3* db, const char* sql);

// A prepared statement, finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    Statement(sqlite3* db, const std::string& sql) : Statement(db, sql.c_str()) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }
    // Binding to a statement that failed to prepare does nothing; the caller sees !ok().
    void bind(int index, std::string_view text);
    void bind(int index, int64_t number);
    std::string text(int column) const;
    int64_t number(int column) const;
    // Steps once: true when a row came (read it), false at the end or on failure (see finished()).
    bool step();
    // The last step() ran to the end, without failure.
    bool finished() const { return lastStep_ == kDone; }
    // Steps once and resets: true when the statement ran to its end.
    bool runOnce();
    void reset();

private:
    static constexpr int kDone = 101; // SQLITE_DONE
    sqlite3_stmt* statement_ = nullptr;
    int lastStep_ = 0;
};

} // namespace server
