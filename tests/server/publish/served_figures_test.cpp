// The figures the HTTP layer and the protocol count, as a scrape of --metrics-listen reads them after
// known traffic, in a form promtool accepts.

#include "tests/server/support/protocol_client.h"
#include "tests/server/support/scrape.h"
#include "tests/support/server_process.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using servertest::freeLoopbackPort;
using servertest::seriesValue;

// Sends a running server a fixed handful of requests, then scrapes its metrics port once and
// compares the counters with that traffic. The expected values are exact totals, so a request
// added before the scrape may change the figures checked after it. A series is found by its exact
// name and label text, and one that is absent reads as -1.
TEST(ServedFigures, CountRequestsRefusalsKeysAndForecasts) {
    const int metricsPort = freeLoopbackPort();
    testsupport::ServerProcess server(
        testsupport::ServerOptions{{"--metrics-listen", "127.0.0.1:" + std::to_string(metricsPort)}});
    servertest::ProtocolClient rpc(server.port(), server.deploy());
    const std::string token = server.deploy().accessToken;

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(servertest::getRaw(server.port(), "/newphase").status, 200);
    }
    EXPECT_EQ(servertest::getRaw(server.port(), "/nothing-here").status, 404);
    // The chunked body is refused with 400 and counts twice below: as a 4xx of its route and as a
    // framing refusal.
    EXPECT_EQ(servertest::postRaw(server.port(), "/draw.php", "DATA=GETRAND?1", "127.0.0.1",
                                  "Transfer-Encoding: chunked\r\n")
                  .status,
              400);
    const std::string unused = rpc.requestKey("127.0.0.21");
    ASSERT_FALSE(unused.empty());
    // Both calls ask the same question, so the first is the cache miss and the second the hit.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rpc.call("getforecast", {token, "", "后一大小"}).value("errcode", -1), 0);
    }

    const auto scrape = servertest::getRaw(metricsPort, "/metrics");
    ASSERT_EQ(scrape.status, 200);
    const std::string& text = scrape.body;
    EXPECT_EQ(seriesValue(text, "lottery_http_requests_total{route=\"/newphase\",status=\"2xx\"}"), 3)
        << text;
    // A path that has no route is counted under "other", not under its own text.
    EXPECT_EQ(seriesValue(text, "lottery_http_requests_total{route=\"other\",status=\"4xx\"}"), 1);
    EXPECT_EQ(seriesValue(text, "lottery_http_requests_total{route=\"/draw.php\",status=\"4xx\"}"), 1);
    EXPECT_EQ(seriesValue(text, "lottery_refusals_total{limit=\"framing\"}"), 1);
    EXPECT_EQ(seriesValue(text, "lottery_keys_held"), 1) << "the key asked for and never used";
    EXPECT_EQ(seriesValue(text, "lottery_forecast_cache_lookups_total{outcome=\"miss\"}"), 1);
    EXPECT_EQ(seriesValue(text, "lottery_forecast_cache_lookups_total{outcome=\"hit\"}"), 1);
    // Checks presence only, since a missing series would give -1.
    EXPECT_GE(seriesValue(text, "lottery_http_open_connections"), 0);

    EXPECT_EQ(servertest::promtoolComplaint(text), "");
}

} // namespace
