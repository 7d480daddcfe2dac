#pragma once
// The store's schema, versioned by SQLite's user_version: each migration brings the database from one
// version to the next, runs once, in order, each in a transaction of its own (another process that
// opens the same file meanwhile finds the work done and runs nothing). A database of a newer server
// than this one is refused rather than guessed at.
//
//   0  any database before versions were kept: empty, before origins were kept, or with origins
//   1  each draw keeps its origin (draw_origin.h). Rows stored before get one: generated when the
//      database holds a draw schedule (a server made draws in it, so any of them may be made up),
//      else imported with the detail kEarlierRows (an import and a relay of those days cannot be told
//      apart)

#include "base/result.h"

struct sqlite3;

namespace server {

// The setting a lottery that makes draws keeps its pace under; its presence says that draws were made.
inline constexpr const char* kIntervalSettingKey = "intervalSeconds";
// The origin detail of rows stored before origins were kept.
inline constexpr const char* kEarlierRows = "升级前已存";

// The version this server writes.
int currentSchemaVersion();

// Runs every migration the database at `db` (a writing connection, in WAL mode) still needs.
base::Result<void> migrateSchema(sqlite3* db);

} // namespace server
