#pragma once
// The server's draws in the results-feed form, at /feed.json: {"data":[{"expect":"20190709028",
// "opencode":"5,3,6,6,5","opentime":"2019-07-09 13:30:40","seedbase":123456789,"origin":"relayed"},
// ...]}, newest first, the form a relay reads (relay.h), so that one server can follow another. Each
// row names its origin (draw_origin.h): a relay refuses "generated" rows unless told to take them. Query:
// rows=N (at most 2,000) and date=YYYY-MM-DD (that day's draws only). Without rows: the newest 50, or the
// whole day.

#include "draws/draw_record.h"
#include "server/http/http_exchange.h"
#include "server/lottery/lottery.h"

#include <optional>
#include <string>
#include <vector>

namespace server {

inline constexpr int kDefaultFeedRows = 50;
inline constexpr int kMostFeedRows = 2000;

struct FeedQuery {
    bool ok = false;
    std::optional<int> rows;
    std::optional<std::string> compactDate; // 20190709
};

// rows beyond the most are cut to it; a rows that is not a whole number from 1, or a date that is
// not a day, makes the query not ok.
FeedQuery readFeedQuery(const HttpRequest& request);

std::string feedJson(const std::vector<StoredDraw>& newestFirst);

} // namespace server
