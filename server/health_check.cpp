#include "server/health_check.h"

#include "base/result.h"

#include <sqlite3.h>

namespace server {
namespace {

// Whether a reader of its own can open the store and read its newest draw.
base::Result<void> storeAnswers(const std::string& databasePath) {
    sqlite3* db = nullptr;
    bool read = false;
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, 1000);
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT issue FROM draws ORDER BY issue DESC LIMIT 1", -1, &query,
                               nullptr) == SQLITE_OK) {
            const int step = sqlite3_step(query);
            read = step == SQLITE_ROW || step == SQLITE_DONE;
        }
        sqlite3_finalize(query);
    }
    const std::string error = read ? "" : db != nullptr ? sqlite3_errmsg(db) : "无法打开";
    sqlite3_close(db);
    return read ? base::ok() : base::fail(error);
}

} // namespace

Health checkHealth(Lottery& lottery, const std::string& databasePath, int64_t lateAfterSeconds) {
    if (const auto answers = storeAnswers(databasePath); !answers) {
        return {false, "开奖数据库无法读取：" + answers.error()}; // its path is the operator's business
    }
    if (lottery.current()->pair.latest.date.empty()) {
        return {false, "库中尚无开奖"}; // nothing to show a client yet: an empty archive, a relay not yet fed
    }
    const int64_t late = lottery.secondsLate();
    if (late > lateAfterSeconds) {
        return {false, "第" + lottery.current()->pair.next.issueNumber() + "期已晚 " + std::to_string(late) +
                           " 秒（超过 --late-after " + std::to_string(lateAfterSeconds) + " 秒）"};
    }
    return {true, "正常：最新一期 " + lottery.current()->pair.latest.issueNumber()};
}

} // namespace server
