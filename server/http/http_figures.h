#pragma once
// The HTTP layer's figures in the server's registry (server/publish/metrics.h): requests answered by
// route and status class, connections open, and refusals by the limit that refused them. Every series is
// registered when the server is made and counted lock-free from then on. Without a registry the counts
// go nowhere.

#include "server/http/http_exchange.h"
#include "server/publish/metrics.h"

#include <array>
#include <vector>

namespace server {

// One family for every refusal by a limit; the protocol adds its own limits (the keys') to it.
inline constexpr const char* kRefusalsFamily = "lottery_refusals_total";
inline constexpr const char* kRefusalsHelp =
    "Connections and requests refused, by the limit that refused them.";

enum class HttpRefusal {
    ConnectionsPerAddress, // an address that already holds its share of connections
    HeaderCount,           // more headers than allowed (431)
    BodySize,              // a body beyond the limit
    HeaderDeadline,        // a request whose headers did not come in time
    Framing,               // a body framed in two ways (400)
};

class HttpFigures {
public:
    // The routes' paths name the series; requests no route takes count as route "other".
    HttpFigures(Metrics* metrics, const std::vector<HttpRoute>& routes);

    // `route` indexes the routes; routes.size() is "other".
    void answered(size_t route, int status);
    void refused(HttpRefusal refusal, uint64_t count = 1);
    void connectionOpened();
    void connectionClosed();

private:
    static constexpr size_t kStatusClasses = 5; // 1xx .. 5xx
    static constexpr size_t kRefusals = 5;

    std::vector<std::array<Counter*, kStatusClasses>> answered_;
    std::array<Counter*, kRefusals> refused_{};
    Gauge* open_ = nullptr;
    // Where counts go without a registry.
    Counter nowhere_;
    Gauge nowhereGauge_;
};

} // namespace server
