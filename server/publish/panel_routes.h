#pragma once
// The addresses that show the draws beside the protocol: the web-panel page and the state its script
// polls (panel_page.h, with the statistics kept for the newest draw), the draws as a results feed
// (draw_feed.h) and a relay's open disputes (dispute_list.h). Every read of the lottery they make is in
// this class.

#include "server/http/http_exchange.h"
#include "server/lottery/lottery.h"
#include "server/publish/panel_page.h"
#include "server/publish/panel_statistics.h"

#include <memory>
#include <string>
#include <vector>

namespace server {

class PanelRoutes {
public:
    // The lottery and the statistics outlive the routes; `lotteryName` is the deployment's; `pollMs`:
    // how often the panel page asks for news.
    PanelRoutes(Lottery& lottery, PanelStatistics& statistics, std::string lotteryName,
                int pollMs = kPanelPollMs);

    std::vector<HttpRoute> routes();

private:
    struct Content {
        std::vector<draws::DrawRecord> today;
        std::shared_ptr<const draws::DrawStatistics> statistics;
    };
    // Today's draws and the statistics of the snapshot's newest draw; nothing when the store fails.
    std::optional<Content> contentOf(const LotterySnapshot& snapshot);
    void servePanel(HttpResponse& response);
    void servePanelState(const HttpRequest& request, HttpResponse& response);
    void serveFeed(const HttpRequest& request, HttpResponse& response);
    void serveDisputes(HttpResponse& response);

    Lottery& lottery_;
    PanelStatistics& statistics_;
    const std::string lotteryName_;
    const int pollMs_;
};

} // namespace server
