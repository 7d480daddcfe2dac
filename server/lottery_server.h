#pragma once
// The HTTP face of the reference server: the protocol at "/", "/appinit.php" and the draw address, the
// latest issue as plain text, the web-panel page, the release file with ranges, and (only when asked
// for) the test-control routes.

#include "net/deploy.h"
#include "server/forecast_maker.h"
#include "server/launch_options.h"
#include "server/lottery.h"
#include "server/protocol_service.h"
#include "server/release_file.h"
#include "server/request_counter.h"
#include "server/request_keys.h"
#include "server/stop_signal.h"

#include <atomic>
#include <memory>
#include <string>

namespace httplib {
class Request;
class Response;
} // namespace httplib

namespace server {

class HttpServer;

class LotteryServer {
public:
    static constexpr size_t kMaxBodyBytes = 64 * 1024;

    LotteryServer(const LaunchOptions& options, const net::DeploySettings& deploy, Lottery& lottery,
                  std::unique_ptr<ReleaseFile> release);
    ~LotteryServer();
    LotteryServer(const LotteryServer&) = delete;
    LotteryServer& operator=(const LotteryServer&) = delete;

    // Opens the listening socket (port 0 picks a free one).
    bool bind(std::string& error);
    int port() const { return port_; }
    // Serves until stop(); draws are made on time meanwhile. False when listening failed on its own.
    bool run();
    // Safe from any thread, also before run().
    void stop();

    ProtocolService& protocol() { return protocol_; }

private:
    void addRoutes();
    std::string baseUrlFor(const httplib::Request& request) const;
    void serveProtocol(const httplib::Request& request, const std::string& body, httplib::Response& response);
    void serveLatestIssue(httplib::Response& response);
    void servePanel(httplib::Response& response);
    void serveRelease(const httplib::Request& request, httplib::Response& response);

    LaunchOptions options_;
    Lottery& lottery_;
    std::unique_ptr<ReleaseFile> release_;
    RequestKeys keys_;
    ForecastMaker forecasts_;
    ProtocolService protocol_;
    RequestCounter counter_;
    // The cut fault switched on and off through the test-control route, as a network that goes down
    // and comes back.
    std::atomic<bool> cutOnDemand_{false};
    StopSignal stopping_;
    std::unique_ptr<HttpServer> http_;
    int port_ = 0;
};

} // namespace server
