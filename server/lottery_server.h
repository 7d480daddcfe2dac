#pragma once
// The reference server, wired: the lottery's draws served over the HTTP layer (http/http_server.h) by
// one class per area of addresses, each registering its own routes:
//   - the protocol at "/", "/appinit.php" and the draw address, and the latest issue (protocol_routes.h);
//   - the web panel, its state, the results feed and the relay's disputes (publish/panel_routes.h);
//   - the release file (publish/release_routes.h);
//   - /healthz, and /metrics on a listener of its own (health_routes.h).
// The control room (control/control_room.h) wraps the table they make: the test-control routes and
// the faults on demand live there and nowhere else. With upstream sources it runs one relay source each
// (relay.h) beside the answers.

#include "base/result.h"
#include "net/deploy.h"
#include "server/control/control_room.h"
#include "server/health_routes.h"
#include "server/http/http_server.h"
#include "server/launch_options.h"
#include "server/lottery/lottery.h"
#include "server/protocol/forecast_maker.h"
#include "server/protocol/protocol_routes.h"
#include "server/protocol/protocol_service.h"
#include "server/protocol/request_keys.h"
#include "server/publish/http_metrics.h"
#include "server/publish/metrics.h"
#include "server/publish/panel_routes.h"
#include "server/publish/panel_statistics.h"
#include "server/publish/release_file.h"
#include "server/publish/release_routes.h"
#include "server/sources/relay.h"
#include "server/stop_signal.h"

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
    base::Result<void> bind();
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

    LaunchOptions options_;
    Metrics metrics_; // first: the parts below may register in it as they are made
    Lottery& lottery_;
    std::unique_ptr<ReleaseFile> release_;
    RequestKeys keys_;
    ForecastMaker forecasts_;
    PanelStatistics statistics_; // the panel's statistics, kept for the newest draw
    ProtocolService protocol_;
    std::vector<std::unique_ptr<Relay>> relays_; // one per upstream source
    ProtocolRoutes protocolRoutes_;
    PanelRoutes panelRoutes_;
    ReleaseRoutes releaseRoutes_;
    HealthRoutes healthRoutes_;
    ControlRoom control_;
    HttpMetrics httpFigures_;
    StopSignal stopping_;
    std::unique_ptr<HttpServer> http_;
    std::unique_ptr<HttpServer> metricsHttp_; // with --metrics-listen only
    int port_ = 0;
    int metricsPort_ = 0;
};

} // namespace server
