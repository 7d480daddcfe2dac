#pragma once
// The HTTP face of the reference server: the protocol at "/", "/appinit.php" and the draw address, the
// latest issue as plain text, the web-panel page and the state its script polls, the release file with
// ranges, the draws as a results feed (draw_feed.h), and (only when asked for) the test-control routes.
// With upstream sources it runs one relay source each (relay.h) beside the answers, and lists their
// disputes at /disputes.json. Each is one handler in the
// table of routes (routes()); the HTTP layer beneath (http_server.h) bounds what each connection may cost.

#include "net/deploy.h"
#include "server/http/http_exchange.h"
#include "server/http/http_server.h"
#include "server/launch_options.h"
#include "server/lottery/lottery.h"
#include "server/protocol/forecast_maker.h"
#include "server/protocol/protocol_service.h"
#include "server/protocol/request_keys.h"
#include "server/publish/metrics.h"
#include "server/publish/panel_statistics.h"
#include "server/publish/release_file.h"
#include "server/publish/request_counter.h"
#include "server/sources/relay.h"
#include "server/stop_signal.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace server {

class LotteryServer {
public:
    static constexpr size_t kMaxBodyBytes = 64 * 1024;

    LotteryServer(const LaunchOptions& options, const net::DeploySettings& deploy, Lottery& lottery,
                  std::unique_ptr<ReleaseFile> release);
    ~LotteryServer();
    LotteryServer(const LotteryServer&) = delete;
    LotteryServer& operator=(const LotteryServer&) = delete;

    // Listens (port 0 picks a free one) and answers from then on.
    bool bind(std::string& error);
    int port() const { return port_; }
    // Makes the draws on time (or relays them) until stop(), then closes every connection.
    void run();
    // Safe from any thread, also before run().
    void stop();

    ProtocolService& protocol() { return protocol_; }
    // Every room registers its figures here; served at --metrics-listen.
    Metrics& metrics() { return metrics_; }
    // The metrics listener's port; 0 when it is not served.
    int metricsPort() const { return metricsPort_; }

private:
    std::vector<HttpRoute> routes();
    std::vector<HttpRoute> controlRoutes();
    // The faults on demand and the request counts wrap every route but the test-control ones.
    HttpHandler withFaults(HttpHandler handler);
    std::string baseUrlFor(const HttpRequest& request) const;
    void serveProtocol(const HttpRequest& request, HttpResponse& response);
    void serveLatestIssue(const HttpRequest& request, HttpResponse& response);
    void servePanel(HttpResponse& response);
    void servePanelState(const HttpRequest& request, HttpResponse& response);
    // Today's draws and the statistics of the snapshot's newest draw; false when the store fails.
    bool panelContent(const LotterySnapshot& snapshot, std::vector<draws::DrawRecord>& today,
                      std::shared_ptr<const draws::DrawStatistics>& statistics);
    void serveRelease(const HttpRequest& request, HttpResponse& response);

    LaunchOptions options_;
    std::string lotteryName_; // the deployment's, named by the panel
    Metrics metrics_;         // first: the parts below may register in it as they are made
    Lottery& lottery_;
    std::unique_ptr<ReleaseFile> release_;
    RequestKeys keys_;
    ForecastMaker forecasts_;
    PanelStatistics statistics_; // the panel's statistics, kept for the newest draw
    ProtocolService protocol_;
    RequestCounter counter_;
    // The cut fault switched on and off through the test-control route, as a network that goes down
    // and comes back.
    std::atomic<bool> cutOnDemand_{false};
    std::vector<std::unique_ptr<Relay>> relays_; // one per upstream source
    StopSignal stopping_;
    std::unique_ptr<HttpServer> http_;
    std::unique_ptr<HttpServer> metricsHttp_; // with --metrics-listen only
    int port_ = 0;
    int metricsPort_ = 0;
};

} // namespace server
