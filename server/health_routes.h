#pragma once
// What the operator's machines ask: /healthz for a load balancer (health_check.h), and /metrics, the
// server's figures in the Prometheus text form, served on a listener of its own.

#include "server/http/http_exchange.h"
#include "server/lottery/lottery.h"
#include "server/publish/metrics.h"

#include <cstdint>
#include <string>
#include <vector>

namespace server {

class HealthRoutes {
public:
    // The lottery and the figures outlive the routes.
    HealthRoutes(Lottery& lottery, const Metrics& metrics, std::string databasePath,
                 int64_t lateAfterSeconds);

    // On the server's own listener.
    std::vector<HttpRoute> routes();
    // On the metrics listener.
    std::vector<HttpRoute> metricsRoutes();

private:
    void serveHealth(HttpResponse& response);

    Lottery& lottery_;
    const Metrics& metrics_;
    const std::string databasePath_;
    const int64_t lateAfterSeconds_;
};

} // namespace server
