#pragma once
// The server's draws in SQLite, so a restart loses nothing: the side that writes. The store only keeps
// draws: which may come in is the door's to say (draw_door.h). Adding never replaces a stored draw: a
// draw whose issue is stored already changes nothing and is reported with the stored result; only
// replaceResult, the operator's correction, changes one. Every statement binds its values.
//
// Each draw keeps its origin (draw_origin.h). Opening brings an older database up to the schema this
// server writes (store_schema.h), once. Readers go to the read-only view (draw_view.h), a connection of
// its own, so that the answers' reads never wait behind a write, another process's long import
// included. Other processes may write the same database (lottery-server import, correct):
// changedElsewhere() tells.

#include "base/result.h"
#include "draws/draw_record.h"
#include "server/lottery/draw_origin.h"
#include "server/lottery/store_schema.h"
#include "server/lottery/store_sql.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;

namespace server {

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

// A result a relay's source gave before its draw, as the store keeps it: the source by its name.
struct KeptEarlyWord {
    std::string issue;
    std::string source;
    std::string result;
    int64_t dueUnix = 0;
    int64_t firstSeenUnix = 0;
};

struct InsertResult {
    InsertOutcome outcome = InsertOutcome::Added;
    std::string storedResult; // Same and Different
};

class DrawStore {
public:
    // Opens the database (creates it, unless `kind` asks for one that exists) and brings it to the
    // current schema.
    static base::Result<std::unique_ptr<DrawStore>> open(const std::string& path,
                                                         const StoreOptions& options = {},
                                                         ConnectionKind kind = ConnectionKind::Writes);
    ~DrawStore();
    DrawStore(const DrawStore&) = delete;
    DrawStore& operator=(const DrawStore&) = delete;

    // Adds each draw whose issue is not stored, in one transaction; says per draw what happened.
    // `allOrNothing`: one Different draw stores none of them. Fails only when the database fails, which
    // stores nothing.
    base::Result<std::vector<InsertResult>> insertNew(const std::vector<StoredDraw>& draws,
                                                      bool allOrNothing);
    // The stored results of `issues` (issue numbers), keyed by issue number; one look-up each, so that an
    // answer spanning years costs what its rows cost, not what lies between them.
    base::Result<std::unordered_map<std::string, std::string>>
    resultsOf(const std::vector<std::string>& issues);
    // The operator's correction: the stored draw of `issue` gets `result`; its origin detail says so.
    // The old result; fails when the issue is not stored or the database fails.
    base::Result<std::string> replaceResult(const std::string& issue, const std::string& result);

    // True once another connection (another process) has committed a change since the last call.
    bool changedElsewhere();

    // Keeps the words (those kept already stay as they were) and forgets those due before
    // `forgetDueBeforeUnix`, in one transaction.
    base::Result<void> keepEarlyWords(const std::vector<KeptEarlyWord>& words, int64_t forgetDueBeforeUnix);
    // The early words kept, due at `dueFromUnix` or later.
    base::Result<std::vector<KeptEarlyWord>> earlyWords(int64_t dueFromUnix);

    std::optional<std::string> setting(const std::string& key);
    // Each key to its value, all or none.
    base::Result<void> setSettings(const std::vector<std::pair<std::string, std::string>>& settings);

private:
    explicit DrawStore(sqlite3* db);
    // Inside a transaction: tries each draw, says in `results` what became of it; false when the
    // database failed.
    bool insertEach(const std::vector<StoredDraw>& draws, std::vector<InsertResult>& results);
    base::Result<void> commit();
    void rollBack();

    sqlite3* db_;
    std::mutex mutex_;
    int64_t dataVersion_ = 0; // SQLite's data_version as last seen
};

} // namespace server
