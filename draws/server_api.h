#pragma once
// The client's one gateway to the lottery server: the start-up call that says where everything lives,
// and the draw calls. Failures leave a user-facing text in lastError().

#include "draws/draw_record.h"
#include "draws/lottery_calendar.h"
#include "net/deploy.h"
#include "net/rpc_client.h"
#include "net/server_answer.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace draws {

// What the start-up ("init") answer says; absent members stay empty.
struct InitInfo {
    std::string drawurl;      // address of the draw server
    std::string newphase;     // address of the plain-text latest issue number
    std::string advert1;      // page of the web panel
    std::string version;      // newest client version
    std::string proupurl;     // where that version's executable is downloaded
    std::string prosha256;    // SHA-256 of that executable, lower-case hex
    std::string prosignature; // the operator's signature of that release (signing/release_signature.h)
    std::string drawsource;   // "generated": the server's draws are made up; "real" or absent otherwise

    bool operator==(const InitInfo&) const = default;
};

// The init answer's drawsource of a server whose draws are made up (a demonstration).
inline constexpr std::string_view kGeneratedDrawSource = "generated";

inline constexpr std::string_view kConnectFailurePrefix = "初始化连接服务器失败！：";
inline constexpr std::string_view kDrawTableFailurePrefix = "获取最新开奖数据失败!";
inline constexpr std::string_view kErrorCodeLabel = " 错误代码：";
inline constexpr std::string_view kLatestIssueFailure = "最新期号获取失败!";
inline constexpr std::string_view kMissingMarksFailure = "开奖数据格式错误：找不到数据标记";
inline constexpr std::string_view kWrongColumnsFailure = "开奖数据格式错误：每期应有5项";

class ServerApi {
public:
    // A day's table holds at most a draw a minute.
    static constexpr size_t kMaxRowsOfDay = 24 * 60;

    // The access token comes from the deployment settings, as do the envelope's keys and the timetable
    // whose issues the draw tables are checked against. The clock (see RpcClient) outlives the gateway.
    explicit ServerApi(const net::DeploySettings& deploy, const clocks::Clock& clock = clocks::systemClock());

    // The "init" call at the given app-init address. On success the init record, the latest-issue address
    // and the draw server's address are taken over; on failure lastError says why.
    bool connect(const std::string& url, int32_t appId);

    const std::string& lastError() const { return lastErrorText_; }
    // Why the last connect gave no init record, as a person acts on it: the transport's cause when no
    // answer came ("连接被拒绝", "连接超时", "找不到主机"), else the answer's message and code.
    std::string connectFailureReason() const;
    void setLastError(std::string text) { lastErrorText_ = std::move(text); }
    const std::string& accessToken() const { return deploy_.accessToken; }
    const InitInfo& initInfo() const { return initRecord_; }
    std::string initValue(std::string_view key) const { return initAnswer_.get(key); }
    const net::ServerAnswer& drawAnswer() const { return drawAnswer_; }
    void setTimeouts(const net::HttpTimeouts& timeouts);

    static void readInitInfo(const net::ServerAnswer& answer, InitInfo& record);

    // "newestdraw": the newest-draw text split at "| |"; true when it has a field (the watcher wants
    // exactly eight). lastError is left alone.
    bool fetchNewestDraw(std::vector<std::string>& fields);
    // "select_draw": the latest `count` draws, newest first. An empty inner text gives true and leaves the
    // table as it was; an answer without the inner data or with rows that are not five fields wide is a
    // failure and leaves the table as it was too. Rows beyond `count` are dropped unread, and rows that
    // are no draw (isWellFormedDraw) are left out.
    bool fetchRecentDraws(int count, DrawTable& table);
    // How many rows the last draw-table answer carried before any were dropped.
    size_t lastAnsweredRows() const { return lastAnsweredRows_; }
    // "select_draw_date": the draws of one day, sent as year-month-day without leading zeros (2017-2-4);
    // rows beyond kMaxRowsOfDay are dropped unread, rows that are no draw left out.
    bool fetchDrawsOfDay(std::chrono::year_month_day day, DrawTable& table);
    // "getInit": the answer's data text; false when it is empty.
    bool fetchInitData(std::string& text);
    // "getforecast": one value per key, in the order of the keys.
    bool fetchForecasts(std::string_view text, const std::vector<std::string>& keys,
                        std::vector<std::string>& values);
    // The latest issue number as plain text from the init record's newphase address.
    std::string fetchLatestIssue();

    // The inner draw table text of a raw "select_draw" answer: from after `data\":\"` to before the
    // backslash of the last `"}"`, with every `\\r\\n` turned into CR LF. Nothing when either mark is
    // missing or they stand in the wrong order.
    static std::optional<std::string> findInnerData(std::string_view raw);
    // As findInnerData, with the empty text for a raw answer without its marks.
    static std::string extractInnerData(std::string_view raw) { return findInnerData(raw).value_or(""); }

private:
    bool fetchDrawTable(std::string_view function, std::string second, size_t maxRows, DrawTable& table);

    net::DeploySettings deploy_;
    LotteryCalendar calendar_; // of the deployment's timetable
    const clocks::Clock* clock_;
    net::HttpTimeouts timeouts_;
    std::string lastErrorText_;
    size_t lastAnsweredRows_ = 0;
    net::RpcClient drawClient_;
    net::ServerAnswer initAnswer_;
    net::ServerAnswer drawAnswer_;
    std::string latestIssueUrl_;
    InitInfo initRecord_;
};

} // namespace draws
