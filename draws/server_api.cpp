/*
 * Asks the lottery server for its start-up record and its draws, and turns the answers into
 * fields, tables and texts. A successful connect comes first, because it supplies both the draw
 * client's address and the address fetchLatestIssue reads. Draw tables take a longer path than the
 * other calls: the inner text is cut out of the raw answer, parsed, checked for width, trimmed and
 * filtered against the calendar. The draw calls share one stored answer, so each overwrites what
 * the one before left there.
 */
#include "draws/server_api.h"

#include "net/http_transport.h"
#include "text/split.h"

namespace draws {
namespace {

// The inner member name with the backslash of its escaped closing quote, and the end of the inner object.
constexpr std::string_view kInnerStartMark = "data\\";
// The last quote of this mark closes the outer data text, and its first is the escaped quote that
// ends the inner one.
constexpr std::string_view kInnerEndMark = "\"}\"";
// From the start mark to the inner text: data \ " : \ "
constexpr size_t kInnerTextOffset = 9;
// In the raw answer a line end is still escaped twice, so it takes six characters: two
// backslashes, r, two backslashes, n.
constexpr std::string_view kEscapedLineEnd = "\\\\r\\\\n";

std::string failureText(std::string_view prefix, const net::ServerAnswer& answer) {
    return std::string(prefix) + answer.message() + std::string(kErrorCodeLabel) + answer.errorCode();
}

// The programs check the timetable when they load deploy.ini (draws/deployment.h); settings made
// otherwise with one that cannot be read count the standard day.
LotteryCalendar calendarOf(const net::DeploySettings& deploy) {
    const TimetableParse parse = parseTimetable(deploy.lotteryTimetable);
    return LotteryCalendar(parse.timetable.value_or(Timetable::standard()), deploy.lotteryUtcOffsetMinutes);
}

} // namespace

// The clock is kept by address, since connect hands it to a new init client on every call.
ServerApi::ServerApi(const net::DeploySettings& deploy, const clocks::Clock& clock)
    : deploy_(deploy), calendar_(calendarOf(deploy)), clock_(&clock), drawClient_(deploy, clock) {}

// The stored copy serves the init client and the plain GET, which are made later; the draw client
// already exists and must be told directly.
void ServerApi::setTimeouts(const net::HttpTimeouts& timeouts) {
    timeouts_ = timeouts;
    drawClient_.setTimeouts(timeouts);
}

// A failed call returns before the record and addresses are touched, so those of an earlier
// successful connect stay in use.
bool ServerApi::connect(const std::string& url, int32_t appId) {
    net::RpcClient initClient(deploy_, *clock_);
    initClient.setTimeouts(timeouts_);
    initClient.setup(url, appId);
    if (!initClient.call(initAnswer_, "init", {})) {
        setLastError(failureText(kConnectFailurePrefix, initAnswer_));
        return false;
    }
    readInitInfo(initAnswer_, initRecord_);
    latestIssueUrl_ = initRecord_.newphase;
    drawClient_.setup(initRecord_.drawurl, appId);
    return true;
}

std::string ServerApi::connectFailureReason() const {
    const std::string cause = net::transportCauseOf(initAnswer_);
    return cause.empty() ? initAnswer_.message() + std::string(kErrorCodeLabel) + initAnswer_.errorCode()
                         : cause;
}

void ServerApi::readInitInfo(const net::ServerAnswer& answer, InitInfo& record) {
    record.drawurl = answer.get("drawurl");
    record.newphase = answer.get("newphase");
    record.advert1 = answer.get("advert1");
    record.version = answer.get("version");
    record.proupurl = answer.get("proupurl");
    record.prosha256 = answer.get("prosha256");
    record.prosignature = answer.get("prosignature");
    record.drawsource = answer.get("drawsource");
}

// On a failed call the caller's fields keep their old content.
bool ServerApi::fetchNewestDraw(std::vector<std::string>& fields) {
    if (!drawClient_.call(drawAnswer_, "newestdraw", {accessToken()})) {
        return false;
    }
    fields = text::splitText(drawAnswer_.get("data"), kNewestDrawSeparator);
    return !fields.empty();
}

bool ServerApi::fetchRecentDraws(int count, DrawTable& table) {
    // Asking for no draws (or fewer) still takes what a day can hold.
    const size_t maxRows = count > 0 ? static_cast<size_t>(count) : kMaxRowsOfDay;
    return fetchDrawTable("select_draw", std::to_string(count), maxRows, table);
}

bool ServerApi::fetchDrawsOfDay(std::chrono::year_month_day day, DrawTable& table) {
    const std::string dayText = std::to_string(static_cast<int>(day.year())) + "-" +
                                std::to_string(static_cast<unsigned>(day.month())) + "-" +
                                std::to_string(static_cast<unsigned>(day.day()));
    return fetchDrawTable("select_draw_date", dayText, kMaxRowsOfDay, table);
}

bool ServerApi::fetchDrawTable(std::string_view function, std::string second, size_t maxRows,
                               DrawTable& table) {
    // Reset first, so a failure or an empty answer reports zero rows and not the previous call's
    // number.
    lastAnsweredRows_ = 0;
    std::string raw;
    int rand = 0;
    if (!drawClient_.exchange(raw, function, {accessToken(), std::move(second)}, rand, drawAnswer_)) {
        setLastError(failureText(kDrawTableFailurePrefix, drawAnswer_));
        return false;
    }
    const std::optional<std::string> inner = findInnerData(raw);
    if (!inner) {
        setLastError(std::string(kDrawTableFailurePrefix) + std::string(kMissingMarksFailure));
        return false;
    }
    DrawTable parsed;
    // One row more than wanted is read, so that a table of other shape still shows in its columns.
    const size_t answeredRows = parseDrawTableHead(*inner, maxRows + 1, parsed);
    if (answeredRows == 0) {
        return true; // nothing drawn yet: the table stays as it was
    }
    // The first row's width decides for the whole table.
    if (parsed.empty() || parsed.front().size() != kDrawTableColumns) {
        setLastError(std::string(kDrawTableFailurePrefix) + std::string(kWrongColumnsFailure));
        return false;
    }
    lastAnsweredRows_ = answeredRows;
    if (parsed.size() > maxRows) {
        parsed.resize(maxRows);
    }
    // Filtering follows the cut and nothing is refilled, so the caller can get fewer rows than
    // asked for, even none, with true.
    std::erase_if(parsed,
                  [this](const auto& row) { return !isWellFormedDraw(recordFromRow(row), calendar_); });
    // The caller's table is replaced only here, after every check has passed.
    table = std::move(parsed);
    return true;
}

bool ServerApi::fetchInitData(std::string& text) {
    if (!drawClient_.call(drawAnswer_, "getInit", {accessToken()})) {
        return false;
    }
    text = drawAnswer_.get("data");
    return !text.empty();
}

bool ServerApi::fetchForecasts(std::string_view text, const std::vector<std::string>& keys,
                               std::vector<std::string>& values) {
    std::vector<std::string> params{accessToken(), std::string(text)};
    params.insert(params.end(), keys.begin(), keys.end());
    if (!drawClient_.callWithList(drawAnswer_, "getforecast", params, true)) {
        return false;
    }
    // Cleared only after the call succeeds; from then on values[i] belongs to keys[i].
    values.clear();
    for (const std::string& key : keys) {
        values.push_back(drawAnswer_.get(key));
    }
    return true;
}

// An empty return is the failure signal, with the reason in lastError.
std::string ServerApi::fetchLatestIssue() {
    std::string issue = net::plainGet(latestIssueUrl_, timeouts_);
    if (issue.empty()) {
        setLastError(std::string(kLatestIssueFailure));
    }
    return issue;
}

std::optional<std::string> ServerApi::findInnerData(std::string_view raw) {
    const size_t start = raw.find(kInnerStartMark);
    const size_t end = raw.rfind(kInnerEndMark);
    // The smallest accepted case is an empty inner text: with the start mark at 0, the text would
    // begin at 9, the backslash stands at 9 and the end mark at 10. Anything shorter would make
    // the length below wrap around, as it is unsigned.
    if (start == std::string_view::npos || end == std::string_view::npos ||
        end < start + kInnerTextOffset + 1) {
        return std::nullopt;
    }
    // The inner text ends before the backslash that escapes the last quote.
    const std::string_view inner = raw.substr(start + kInnerTextOffset, end - 1 - (start + kInnerTextOffset));
    return text::replaceAll(inner, kEscapedLineEnd, "\r\n");
}

} // namespace draws
