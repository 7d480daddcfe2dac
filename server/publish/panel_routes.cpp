/*
 * Answers the panel page, its state, the draw feed and the disputes from one lottery. The page and
 * its state share contentOf(), which gathers the day's draws and the statistics for a given
 * snapshot; the feed reads the stored draws directly. When a read fails, the handler answers with
 * an error instead of partial content.
 */
#include "server/publish/panel_routes.h"

#include "server/log_line.h"
#include "server/plain_answers.h"
#include "server/publish/dispute_list.h"
#include "server/publish/draw_feed.h"
#include "server/publish/panel_page.h"
#include "server/routes.h"

#include <cstdio>

namespace server {

PanelRoutes::PanelRoutes(Lottery& lottery, PanelStatistics& statistics, std::string lotteryName, int pollMs)
    : lottery_(lottery), statistics_(statistics), lotteryName_(std::move(lotteryName)), pollMs_(pollMs) {}

// The handlers capture this, so the object must outlive the routes it returns.
std::vector<HttpRoute> PanelRoutes::routes() {
    std::vector<HttpRoute> table;
    table.push_back(
        exactRoute("GET", kPanelPath,
                   onWorker([this](const HttpRequest&, HttpResponse& response) { servePanel(response); })));
    table.push_back(exactRoute("GET", kPanelStatePath,
                               onWorker([this](const HttpRequest& request, HttpResponse& response) {
                                   servePanelState(request, response);
                               })));
    table.push_back(
        exactRoute("GET", kFeedPath, onWorker([this](const HttpRequest& request, HttpResponse& response) {
                       serveFeed(request, response);
                   })));
    // Not put on a worker like the others: it reads no stored draws, only the disputes held in
    // memory.
    table.push_back(exactRoute("GET", kDisputesPath, [this](const HttpRequest&, HttpResponse& response) {
        serveDisputes(response);
    }));
    return table;
}

// Both reads are keyed to the snapshot's latest draw, its date for the list and its issue for the
// statistics. If either fails, the error is logged here and nullopt returned, so callers only
// choose the form of the error answer.
std::optional<PanelRoutes::Content> PanelRoutes::contentOf(const LotterySnapshot& snapshot) {
    Content content;
    const auto today = lottery_.draws().ofDate(snapshot.pair.latest.date);
    if (!today) {
        logLine(stderr, "lottery-server：读取开奖数据库失败：" + today.error());
        return std::nullopt;
    }
    content.today = recordsOf(*today);
    auto statistics = statistics_.upTo(snapshot.pair.latest.issueNumber());
    if (!statistics) {
        logLine(stderr, "lottery-server：读取开奖数据库失败：" + statistics.error());
        return std::nullopt;
    }
    content.statistics = std::move(*statistics);
    return content;
}

void PanelRoutes::servePanel(HttpResponse& response) {
    // Taken once and used for the whole page, so the heading and the content are built around the
    // same latest draw even if a new one arrives meanwhile.
    const auto snapshot = lottery_.current();
    const auto content = contentOf(*snapshot);
    if (!content) {
        answerErrorPage(response);
        return;
    }
    response.setContent(panelPage(snapshot->pair, content->today, *content->statistics, lotteryName_,
                                  lottery_.drawsMadeUp(), pollMs_),
                        kHtmlType);
}

// The page asks every second (pollMs_); while it shows the latest draw the answer is the issue alone, made
// from memory. A newer draw's parts read today's draws; the statistics of the whole history are worked out
// once for it and kept.
void PanelRoutes::servePanelState(const HttpRequest& request, HttpResponse& response) {
    const auto snapshot = lottery_.current();
    const std::string latest = snapshot->pair.latest.issueNumber();
    // Set before any branch, so the short answer, the full one and the error all carry it.
    response.headers.emplace_back("Cache-Control", "no-store");
    // A request without since compares unequal to any issue, so it gets the full state.
    if (request.queryValue("since") == latest) {
        response.setContent(panelState(latest, std::nullopt), kJsonType);
        return;
    }
    const auto content = contentOf(*snapshot);
    if (!content) {
        answerJsonError(response, 500, ErrorCode::Internal);
        return;
    }
    // since is passed on so that panelState() can send only the rows above that issue; if it is
    // not among today's draws, the whole list goes out.
    response.setContent(panelState(latest,
                                   panelParts(snapshot->pair, content->today, *content->statistics,
                                              lotteryName_, lottery_.drawsMadeUp()),
                                   request.queryValue("since")),
                        kJsonType);
}

void PanelRoutes::serveFeed(const HttpRequest& request, HttpResponse& response) {
    const FeedQuery query = readFeedQuery(request);
    if (!query.ok) {
        answerJsonError(response, 400, ErrorCode::BadParameter);
        return;
    }
    // A date reads the whole day, and rows is applied to it below. Without a date, the count goes
    // straight into the read.
    auto read = query.compactDate ? lottery_.draws().ofDate(*query.compactDate)
                                  : lottery_.draws().newest(query.rows.value_or(kDefaultFeedRows));
    if (!read) {
        answerJsonError(response, 500, ErrorCode::Internal);
        return;
    }
    std::vector<StoredDraw>& draws = *read;
    if (query.rows && draws.size() > static_cast<size_t>(*query.rows)) {
        // The list is newest first, so cutting its end drops the oldest: 40 draws with rows=10
        // keep the 10 latest of that day.
        draws.resize(static_cast<size_t>(*query.rows));
    }
    response.setContent(feedJson(draws), kJsonType);
}

void PanelRoutes::serveDisputes(HttpResponse& response) {
    const DrawDoor& door = lottery_.door();
    response.setContent(
        disputesJson(door.disputes(), door.sourceNames(), lottery_.calendar().utcOffsetMinutes()), kJsonType);
}

} // namespace server
