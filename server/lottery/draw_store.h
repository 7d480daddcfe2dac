#pragma once
// The server's draws in SQLite, so a restart loses nothing. The store only keeps draws: which may come in
// is the door's to say (draw_door.h). Adding never replaces a stored draw: a draw whose issue is stored
// already changes nothing and is reported with the stored result; only replaceResult, the operator's
// correction, changes one. Every statement binds its values.
//
// Each draw keeps its origin (draw_origin.h). A database made before origins were kept gains the two
// columns when it is opened, and its rows get one: generated when the database holds a draw schedule (a
// server made draws in it, so any of them may be made up), else imported with the detail kEarlierRows
// (an import and a relay of those days cannot be told apart).
//
// Two connections: one writes (and reads inside its transactions), the other only reads, so that the
// answers' reads never wait behind a write, another process's long import included. Other processes may
// write the same database (lottery-server import, correct): changedElsewhere() tells.

#include "draws/draw_record.h"
#include "server/lottery/draw_origin.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace server {

// The setting a lottery that makes draws keeps its pace under; its presence says that draws were made.
inline constexpr const char* kIntervalSettingKey = "intervalSeconds";
// The origin detail of rows stored before origins were kept.
inline constexpr const char* kEarlierRows = "升级前已存";

struct StoredDraw {
    draws::DrawRecord draw;
    Provenance provenance;
};

// What adding one draw did.
enum class InsertOutcome {
    Added,     // stored
    Same,      // stored already with the same result
    Different, // stored already with another result (storedResult), which stays
    Withdrawn, // would have been added, but a draw of the same all-or-nothing batch was Different
};

struct InsertResult {
    InsertOutcome outcome = InsertOutcome::Added;
    std::string storedResult; // Same and Different
};

// One stored draw as a pass over the whole history reads it.
struct StoredResult {
    std::string issue; // 20170204053
    std::string result;
};

class DrawStore {
public:
    // Opens or creates the database; nothing and an explanation in `error` when that fails.
    static std::unique_ptr<DrawStore> open(const std::string& path, std::string& error);
    ~DrawStore();
    DrawStore(const DrawStore&) = delete;
    DrawStore& operator=(const DrawStore&) = delete;

    // Adds each draw whose issue is not stored, in one transaction; `results` says per draw what
    // happened. `allOrNothing`: one Different draw stores none of them. False (and `error`) only when
    // the database fails, which stores nothing.
    bool insertNew(const std::vector<StoredDraw>& draws, bool allOrNothing,
                   std::vector<InsertResult>& results, std::string& error);
    // The stored results of `issues` (issue numbers), keyed by issue number; one look-up each, so that an
    // answer spanning years costs what its rows cost, not what lies between them.
    bool resultsOf(const std::vector<std::string>& issues, std::unordered_map<std::string, std::string>& out,
                   std::string& error);
    // The operator's correction: the stored draw of `issue` gets `result`; its origin detail says so.
    // False when the issue is not stored (`oldResult` empty) or the database fails.
    bool replaceResult(const std::string& issue, const std::string& result, std::string& oldResult,
                       std::string& error);

    // True once another connection (another process) has committed a change since the last call.
    bool changedElsewhere();

    // The `count` newest draws, newest first; with `atMost` only issues up to that issue number.
    bool newest(int count, std::vector<draws::DrawRecord>& out, std::string& error,
                const std::optional<std::string>& atMost = std::nullopt);
    bool newest(int count, std::vector<StoredDraw>& out, std::string& error,
                const std::optional<std::string>& atMost = std::nullopt);
    // Every draw of one day (date as eight digits), newest first.
    bool ofDate(const std::string& date, std::vector<draws::DrawRecord>& out, std::string& error);
    bool ofDate(const std::string& date, std::vector<StoredDraw>& out, std::string& error);
    // How many stored draws have the origin.
    std::optional<int64_t> countOf(DrawOrigin origin);
    // Up to `count` draws after the issue `after` (empty: from the first) and up to `last`, oldest first,
    // issue and result only: a pass over years of draws reads them a page at a time, and other
    // questions to the store wait for a page at most.
    bool resultsAfter(const std::string& after, const std::string& last, int count,
                      std::vector<StoredResult>& out, std::string& error);

    std::optional<std::string> setting(const std::string& key);
    bool setSetting(const std::string& key, const std::string& value, std::string& error);

private:
    DrawStore(sqlite3* writer, sqlite3* reader);
    bool execute(const char* sql, std::string& error);
    bool addOriginColumns(std::string& error);
    bool commit(std::string& error);
    void rollBack();
    bool readDraws(const char* sql, const std::string& key, int64_t count, std::vector<StoredDraw>& out,
                   std::string& error);

    sqlite3* db_;     // writes, settings, reads inside a write
    sqlite3* reader_; // the answers' reads
    std::mutex mutex_;
    std::mutex readerMutex_;
    int64_t dataVersion_ = 0; // SQLite's data_version as last seen
};

} // namespace server
