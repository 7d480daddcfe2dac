#pragma once
// The server's draws in SQLite, so a restart loses nothing. A stored draw is never changed: adding a
// draw whose issue is already there keeps the stored one. Every statement binds its values. Other
// processes may write the same database (lottery-server import): changedElsewhere() tells.

#include "draws/draw_record.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace server {

// What adding draws from outside did (addNew).
struct AddReport {
    size_t added = 0;        // draws that were not stored before
    size_t skipped = 0;      // draws stored already with the same result
    std::string oldestAdded; // issue numbers of the oldest and the newest draw added; empty when none
    std::string newestAdded;
    // A draw stored with another result: nothing was added.
    std::optional<draws::DrawRecord> contradicted; // the draw that came
    std::string storedResult;                      // ... and the result stored for its issue
};

// One stored draw as a pass over the whole history reads it.
struct StoredResult {
    std::string issue; // 20170204053
    std::string result;
};

// What was added, as the logs say it: "新增 N 期（oldest 至 newest）", or that nothing was.
std::string addedDrawsText(const AddReport& report);

class DrawStore {
public:
    // Opens or creates the database; nothing and an explanation in `error` when that fails.
    static std::unique_ptr<DrawStore> open(const std::string& path, std::string& error);
    ~DrawStore();
    DrawStore(const DrawStore&) = delete;
    DrawStore& operator=(const DrawStore&) = delete;

    // Adds the draws in one transaction; issues already stored keep their stored draw.
    bool add(const std::vector<draws::DrawRecord>& records, std::string& error);

    // Draws from outside, all or none, in one transaction: a draw whose issue is stored with the same
    // result is skipped; one stored with another result adds nothing and is named in the report (the
    // result is then false and `error` says so).
    bool addNew(const std::vector<draws::DrawRecord>& records, AddReport& report, std::string& error);

    // True once another connection (another process) has committed a change since the last call.
    bool changedElsewhere();

    // The `count` newest draws, newest first.
    bool newest(int count, std::vector<draws::DrawRecord>& out, std::string& error);
    // Every draw of one day (date as eight digits), newest first.
    bool ofDate(const std::string& date, std::vector<draws::DrawRecord>& out, std::string& error);
    // Up to `count` draws after the issue `after` (empty: from the first) and up to `last`, oldest first,
    // issue and result only: a pass over years of draws reads them a page at a time, and other
    // questions to the store wait for a page at most.
    bool resultsAfter(const std::string& after, const std::string& last, int count,
                      std::vector<StoredResult>& out, std::string& error);

    std::optional<std::string> setting(const std::string& key);
    bool setSetting(const std::string& key, const std::string& value, std::string& error);

private:
    explicit DrawStore(sqlite3* db);
    bool execute(const char* sql, std::string& error);
    bool commit(std::string& error);
    void rollBack();

    sqlite3* db_;
    std::mutex mutex_;
    int64_t dataVersion_ = 0; // SQLite's data_version as last seen
};

} // namespace server
