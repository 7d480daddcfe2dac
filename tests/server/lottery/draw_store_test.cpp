// The store's versioned schema: every earlier form of the database, made here with the SQL the older
// servers ran, opens with its rows and their origins right, and a second open runs nothing again.

#include "server/lottery/draw_store.h"
#include "server/lottery/draw_view.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using server::DrawOrigin;

// The tables before origins were kept.
constexpr const char* kBeforeOrigins =
    "CREATE TABLE draws (issue TEXT PRIMARY KEY, date TEXT NOT NULL, sequence TEXT NOT NULL,"
    " time TEXT NOT NULL, result TEXT NOT NULL, seed_base INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE INDEX draws_by_date ON draws (date);"
    "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;"
    "INSERT INTO draws VALUES ('20190709001', '20190709', '001', '2019-07-09 00:05:00', '12345', 7);";

// The tables once origins were kept, before the schema had a version: a row of each origin, and one
// an older server wrote into it again, without an origin.
constexpr const char* kWithOrigins =
    "CREATE TABLE draws (issue TEXT PRIMARY KEY, date TEXT NOT NULL, sequence TEXT NOT NULL,"
    " time TEXT NOT NULL, result TEXT NOT NULL, seed_base INTEGER NOT NULL,"
    " origin TEXT NOT NULL DEFAULT '', origin_detail TEXT NOT NULL DEFAULT '') WITHOUT ROWID;"
    "CREATE INDEX draws_by_date ON draws (date);"
    "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;"
    "INSERT INTO draws VALUES ('20190709001', '20190709', '001', '2019-07-09 00:05:00', '12345', 7,"
    " 'relayed', 'http://a/feed.json');"
    "INSERT INTO draws VALUES ('20190709002', '20190709', '002', '2019-07-09 00:10:00', '22222', 8,"
    " 'imported', 'draws.csv');"
    "INSERT INTO draws (issue, date, sequence, time, result, seed_base)"
    " VALUES ('20190709003', '20190709', '003', '2019-07-09 00:15:00', '33333', 9);";

// Appended to a form's SQL, this row is all that sets "drawn here" apart: rows without an origin
// are then expected as Generated, and as Imported when it is absent.
constexpr const char* kScheduleSetting = "INSERT INTO settings VALUES ('intervalSeconds', '0');";

// What a test expects of one stored draw and what storedRows reads back. For a row that had no
// origin of its own, detail is kEarlierRows; otherwise it is the detail the row was stored with.
struct Row {
    std::string issue;
    std::string result;
    DrawOrigin origin;
    std::string detail;
};

struct Form {
    const char* name;
    std::string sql; // empty: no file at all
    // Expected after the first open, newest issue first, because the comparison keeps the order in
    // which newest() gives them.
    std::vector<Row> rows;
};

// None of these forms sets user_version, so SQLite reports 0 for each. In the forms with origins
// only 003 was written without one, so only its expectation changes with the schedule setting; 001
// and 002 must keep their own.
std::vector<Form> earlierForms() {
    return {
        {"a new file", "", {}},
        {"before origins, drawn here",
         std::string(kBeforeOrigins) + kScheduleSetting,
         {{"20190709001", "12345", DrawOrigin::Generated, server::kEarlierRows}}},
        {"before origins, imported",
         kBeforeOrigins,
         {{"20190709001", "12345", DrawOrigin::Imported, server::kEarlierRows}}},
        {"with origins",
         kWithOrigins,
         {{"20190709003", "33333", DrawOrigin::Imported, server::kEarlierRows},
          {"20190709002", "22222", DrawOrigin::Imported, "draws.csv"},
          {"20190709001", "12345", DrawOrigin::Relayed, "http://a/feed.json"}}},
        {"with origins, drawn here",
         std::string(kWithOrigins) + kScheduleSetting,
         {{"20190709003", "33333", DrawOrigin::Generated, server::kEarlierRows},
          {"20190709002", "22222", DrawOrigin::Imported, "draws.csv"},
          {"20190709001", "12345", DrawOrigin::Relayed, "http://a/feed.json"}}},
    };
}

// Runs on a connection of its own, closed before returning, and creates the file if there is none.
// A failed ASSERT leaves only this function, not the test that called it.
void runSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message;
    // SQLite allocates the message, so it is freed with SQLite's own function, which takes the
    // null left by a success.
    sqlite3_free(message);
    sqlite3_close(db);
}

// One number the SQL gives, read past the store.
int64_t sqlNumber(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    // Stays -1 when the open, the prepare or the step fails, so a failure can't pass for a count.
    int64_t number = -1;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW) {
        number = sqlite3_column_int64(query, 0);
    }
    // The statement goes first: sqlite3_close refuses a connection that still has one. Both calls
    // accept null, so the failed paths come through here too.
    sqlite3_finalize(query);
    sqlite3_close(db);
    return number;
}

// Reads through DrawView rather than the store that migrated the file. The limit of 100 is far
// above the five rows the largest form ends with.
std::vector<Row> storedRows(const std::string& path) {
    auto view = server::DrawView::open(path);
    EXPECT_TRUE(view) << view.error();
    const auto draws = (*view)->newest(100);
    EXPECT_TRUE(draws) << draws.error();
    std::vector<Row> rows;
    for (const auto& [draw, provenance] : *draws) {
        rows.push_back({draw.issueNumber(), draw.result, provenance.origin, provenance.detail});
    }
    return rows;
}

// One line per row, so a mismatch prints as readable text and Row needs no comparison of its own.
std::string rowsText(const std::vector<Row>& rows) {
    std::string text;
    for (const Row& row : rows) {
        text += row.issue + " " + row.result + " " + std::string(server::originName(row.origin)) + " " +
                row.detail + "\n";
    }
    return text;
}

TEST(DrawStoreSchema, EveryEarlierFormOpensWithItsRowsAndOriginsAndASecondOpenRunsNothingAgain) {
    for (const Form& form : earlierForms()) {
        SCOPED_TRACE(form.name);
        // A new directory for each form, so none opens a database that another has already
        // migrated.
        testsupport::TempDir directory;
        const std::string path = directory.file("lottery.db");
        if (!form.sql.empty()) {
            runSql(path, form.sql);
        }
        {
            // The inner scope destroys this store before the file is read and written through
            // other connections.
            auto store = server::DrawStore::open(path);
            ASSERT_TRUE(store) << store.error();
        }
        EXPECT_EQ(rowsText(storedRows(path)), rowsText(form.rows));
        EXPECT_EQ(sqlNumber(path, "PRAGMA user_version"), server::currentSchemaVersion());

        // A row without an origin written now (by an older server, say) is what the first open's
        // migration would change: a second open leaves it, as it leaves everything.
        runSql(path, "INSERT INTO draws (issue, date, sequence, time, result, seed_base)"
                     " VALUES ('20190709099', '20190709', '099', '', '99999', 1)");
        {
            auto store = server::DrawStore::open(path);
            ASSERT_TRUE(store) << store.error();
            // This row brings its origin, so it adds nothing to the count of rows without one
            // below.
            const auto added = (*store)->insertNew(
                {{{"20190709", "100", "", "10000", 1}, {DrawOrigin::Imported, "f.csv"}}}, true);
            ASSERT_TRUE(added) << added.error();
            EXPECT_EQ((*added)[0].outcome, server::InsertOutcome::Added) << "it keeps working";
        }
        // Exactly 099: a migration run again would have filled it in and left 0, and a row missed
        // by the first open would make it 2.
        EXPECT_EQ(sqlNumber(path, "SELECT COUNT(*) FROM draws WHERE origin = ''"), 1);
        EXPECT_EQ(sqlNumber(path, "PRAGMA user_version"), server::currentSchemaVersion());
        // The two more are 099, written past the store, and 100, added through it: three rows
        // become five for the forms with origins.
        EXPECT_EQ(storedRows(path).size(), form.rows.size() + 2);
    }
}

TEST(DrawStoreSchema, ADatabaseOfANewerServerIsRefused) {
    testsupport::TempDir directory;
    const std::string path = directory.file("lottery.db");
    // The same tables open in the test above, so the version, one past the current, is the only
    // ground for refusal.
    runSql(path, std::string(kWithOrigins) +
                     "PRAGMA user_version = " + std::to_string(server::currentSchemaVersion() + 1) + ";");
    const auto store = server::DrawStore::open(path);
    ASSERT_FALSE(store);
    // The error has to name the file as well as the cause.
    EXPECT_NE(store.error().find(path), std::string::npos) << store.error();
    EXPECT_NE(store.error().find("更新的服务器"), std::string::npos) << store.error();
}

} // namespace
