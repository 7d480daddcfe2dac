/*
 * Brings a database up to the schema this code knows, with SQLite's user_version as the count of
 * migrations already done. migrateSchema() reads that count, refuses a higher one than the table
 * holds, and walks kMigrations from there. runMigration() gives each step its own write
 * transaction and stores the new count inside it, so changes and version land together or not at
 * all.
 */
#include "server/lottery/store_schema.h"

#include "server/lottery/store_sql.h"

#include <array>
#include <string>

namespace server {
namespace {

// The tables of version 1, for a database that has none yet; a database before origins has the first
// two without the origin columns, which the migration adds.
constexpr const char* kTables = R"sql(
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

// SQLite adds a NOT NULL column only with a default that is not null. The empty default also marks
// the old rows, which the update below looks for.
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

// Copes with each kind of version 0 database: an empty one gets both tables, one without origins
// gets the columns, and one that has them keeps the values it holds. It opens no transaction
// itself and relies on the one runMigration() began.
base::Result<void> keepOrigins(sqlite3* db) {
    if (auto made = execute(db, kTables); !made) {
        return made;
    }
    bool hasOrigin = false;
    {
        // CREATE TABLE IF NOT EXISTS leaves an older draws table as it is, so the columns are
        // looked up; adding one that exists would fail. The block finalizes the query before the
        // table is altered.
        Statement columns(db, "SELECT 1 FROM pragma_table_info('draws') WHERE name = 'origin'");
        hasOrigin = columns.step();
    }
    if (!hasOrigin) {
        if (auto added = execute(db, kAddOriginColumns); !added) {
            return added;
        }
    }
    // Touches only rows whose origin is empty, so origins already stored survive. The detail is
    // set for generated and imported rows alike.
    Statement update(db, kGiveEarlierRowsAnOrigin);
    update.bind(1, std::string_view(kIntervalSettingKey));
    update.bind(2, std::string_view(kEarlierRows));
    if (!update.runOnce()) {
        return base::fail(failure(db, "为已存的开奖记下来源失败"));
    }
    return base::ok();
}

using Migration = base::Result<void> (*)(sqlite3*);
// Migration i brings version i to version i + 1.
constexpr std::array<Migration, 1> kMigrations = {keepOrigins};

base::Result<int> schemaVersion(sqlite3* db) {
    Statement query(db, "PRAGMA user_version");
    if (!query.step()) {
        return base::fail(failure(db, "读取数据库版本失败"));
    }
    return static_cast<int>(query.number(0));
}

// Runs migration `index` unless another connection has run it meanwhile.
base::Result<void> runMigration(sqlite3* db, size_t index) {
    // IMMEDIATE takes the write lock at once, so the version read next cannot change before the
    // commit. With a plain BEGIN two processes could both read 0.
    if (auto begun = execute(db, "BEGIN IMMEDIATE"); !begun) {
        return begun;
    }
    auto version = schemaVersion(db);
    base::Result<void> done = base::ok();
    if (!version) {
        // For index 0, a stored version of 0 runs the migration and becomes 1. If another
        // connection stored 1 meanwhile, 1 <= 0 is false and an empty transaction is committed.
        done = version.failure();
    } else if (*version <= static_cast<int>(index)) {
        done = kMigrations[index](db);
        const std::string setVersion = "PRAGMA user_version = " + std::to_string(index + 1);
        if (done) {
            done = execute(db, setVersion.c_str());
        }
    }
    if (done) {
        done = execute(db, "COMMIT");
    }
    // Also ends a transaction whose COMMIT failed. The rollback's own result is dropped so that
    // the first error is the one returned.
    if (!done) {
        (void)execute(db, "ROLLBACK");
    }
    return done;
}

} // namespace

int currentSchemaVersion() {
    return static_cast<int>(kMigrations.size());
}

base::Result<void> migrateSchema(sqlite3* db) {
    const auto version = schemaVersion(db);
    if (!version) {
        return version.failure();
    }
    // With one migration in the table, 2 is refused, 1 skips the loop below and 0 runs index 0.
    if (*version > currentSchemaVersion()) {
        return base::fail("数据库版本为 " + std::to_string(*version) +
                          "，由更新的服务器写过（本程序只认得到版本 " +
                          std::to_string(currentSchemaVersion()) + "）");
    }
    for (size_t index = static_cast<size_t>(*version); index < kMigrations.size(); ++index) {
        if (auto migrated = runMigration(db, index); !migrated) {
            return base::fail("升级到版本 " + std::to_string(index + 1) + " 失败：" + migrated.error());
        }
    }
    return base::ok();
}

} // namespace server
