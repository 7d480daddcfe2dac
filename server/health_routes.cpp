/*
 * Turns the health verdict and the server's figures into HTTP answers, with a separate list of
 * routes for each listener. The handlers capture this object, so it must outlive the routes it
 * hands out.
 */
#include "server/health_routes.h"

#include "server/health_check.h"
#include "server/plain_answers.h"
#include "server/routes.h"

namespace server {

HealthRoutes::HealthRoutes(Lottery& lottery, const Metrics& metrics, std::string databasePath,
                           int64_t lateAfterSeconds)
    : lottery_(lottery), metrics_(metrics), databasePath_(std::move(databasePath)),
      lateAfterSeconds_(lateAfterSeconds) {}

std::vector<HttpRoute> HealthRoutes::routes() {
    // The check opens the database and may wait up to a second on a busy one, so it is passed on
    // to a worker.
    return {exactRoute("GET", kHealthPath, onWorker([this](const HttpRequest&, HttpResponse& response) {
                           serveHealth(response);
                       }))};
}

std::vector<HttpRoute> HealthRoutes::metricsRoutes() {
    return {exactRoute("GET", kMetricsPath, [this](const HttpRequest&, HttpResponse& response) {
        response.setContent(metrics_.exposition(), Metrics::kContentType);
    })};
}

void HealthRoutes::serveHealth(HttpResponse& response) {
    const Health health = checkHealth(lottery_, databasePath_, lateAfterSeconds_);
    response.status = health.healthy ? 200 : 503;
    // A cached answer could hide a later change of health.
    response.headers.emplace_back("Cache-Control", "no-store");
    response.setContent(health.text + "\n", kTextType);
}

} // namespace server
