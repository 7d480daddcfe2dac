#pragma once
// The HTTP layer's figures in the server's registry (metrics.h), under the server's names: requests
// answered by route and status class (lottery_http_requests_total), connections open
// (lottery_http_open_connections), and refusals by the limit that refused them (lottery_refusals_total,
// the family the protocol adds its own limits to). Every series is registered when the routes are
// known and counted lock-free from then on.

#include "server/http/http_figures.h"
#include "server/publish/metrics.h"

#include <array>
#include <vector>

namespace server {

// One family for every refusal by a limit.
inline constexpr const char* kRefusalsFamily = "lottery_refusals_total";
inline constexpr const char* kRefusalsHelp =
    "Connections and requests refused, by the limit that refused them.";

class HttpMetrics final : public HttpFigures {
public:
    // The registry outlives these figures.
    explicit HttpMetrics(Metrics& metrics);

    // Registers every series. The routes' paths name them; requests no route takes count as route
    // "other". Nothing is counted before.
    void serving(const std::vector<HttpRoute>& routes) override;
    void answered(size_t route, int status) override;
    void refused(HttpRefusal refusal, uint64_t count) override;
    void connectionOpened() override;
    void connectionClosed() override;

private:
    static constexpr size_t kStatusClasses = 5; // 1xx .. 5xx

    Metrics& metrics_;
    std::vector<std::array<Counter*, kStatusClasses>> answered_;
    std::array<Counter*, kHttpRefusals> refused_{}; // each uncounted_ until serving()
    Gauge* open_ = &uncountedGauge_;
    Counter uncounted_;
    Gauge uncountedGauge_;
};

} // namespace server
