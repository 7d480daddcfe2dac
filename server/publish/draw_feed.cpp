/*
 * Covers both ends of the feed: reading the query into limits the caller applies to its own draws,
 * and writing the chosen draws as rows. Neither step sorts or cuts the list, so the caller must
 * pass it already trimmed and newest first.
 */
#include "server/publish/draw_feed.h"

#include "draws/lottery_time.h"
#include "server/protocol/answer.h"
#include "text/number.h"

#include <climits>

namespace server {
namespace {

// "53665" as "5,3,6,6,5".
std::string opencodeOf(const std::string& result) {
    std::string opencode;
    for (const char digit : result) {
        if (!opencode.empty()) {
            opencode += ',';
        }
        opencode += digit;
    }
    return opencode;
}

} // namespace

// ok is set only once both values have parsed. With a good rows and a bad date, rows is already
// filled while ok is still false, so test ok first.
FeedQuery readFeedQuery(const HttpRequest& request) {
    FeedQuery query;
    if (const auto rows = request.queryValue("rows")) {
        const auto count = text::readWholeNumber(*rows, 1, INT64_MAX);
        if (!count) {
            return query;
        }
        // Cut while still 64 bits wide, so the cast to int cannot overflow: rows=5000 gives 2000.
        query.rows = static_cast<int>(std::min<int64_t>(*count, kMostFeedRows));
    }
    if (const auto date = request.queryValue("date")) {
        const auto day = draws::parseDashedDate(*date);
        if (!day) {
            return query;
        }
        query.compactDate = draws::compactDateText(*day);
    }
    query.ok = true;
    return query;
}

std::string feedJson(const std::vector<StoredDraw>& newestFirst) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const auto& [draw, provenance] : newestFirst) {
        nlohmann::ordered_json row;
        row["expect"] = draw.issueNumber();
        row["opencode"] = opencodeOf(draw.result);
        row["opentime"] = draw.time;
        row["seedbase"] = draw.seedBase;
        row["origin"] = originName(provenance.origin);
        rows.push_back(std::move(row));
    }
    nlohmann::ordered_json feed;
    feed["data"] = std::move(rows);
    return jsonText(feed);
}

} // namespace server
