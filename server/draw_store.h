#pragma once
// The server's draws in SQLite, so a restart loses nothing. A stored draw is never changed: adding a
// draw whose issue is already there keeps the stored one. Every statement binds its values.

#include "draws/draw_record.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace server {

class DrawStore {
public:
    // Opens or creates the database; nothing and an explanation in `error` when that fails.
    static std::unique_ptr<DrawStore> open(const std::string& path, std::string& error);
    ~DrawStore();
    DrawStore(const DrawStore&) = delete;
    DrawStore& operator=(const DrawStore&) = delete;

    // Adds the draws in one transaction; issues already stored keep their stored draw.
    bool add(const std::vector<draws::DrawRecord>& records, std::string& error);

    // The `count` newest draws, newest first.
    bool newest(int count, std::vector<draws::DrawRecord>& out, std::string& error);
    // Every draw of one day (date as eight digits), newest first.
    bool ofDate(const std::string& date, std::vector<draws::DrawRecord>& out, std::string& error);

    std::optional<std::string> setting(const std::string& key);
    bool setSetting(const std::string& key, const std::string& value, std::string& error);

private:
    explicit DrawStore(sqlite3* db);
    bool execute(const char* sql, std::string& error);

    sqlite3* db_;
    std::mutex mutex_;
};

} // namespace server
