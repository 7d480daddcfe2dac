// Faults on demand and the test-control routes, each against a server started with them.

#include "draws/draw_record.h"
#include "tests/server/support/protocol_client.h"
#include "tests/support/server_process.h"
#include "text/split.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace {

using servertest::ProtocolClient;
using testsupport::ServerOptions;
using testsupport::ServerProcess;

// One row of the fault table: the arguments that switch a fault on, and a check that gets the
// running server, a client for it and the access token. A check may ignore what it does not need.
struct FaultCase {
    std::string name;
    std::vector<std::string> arguments;
    std::function<void(ServerProcess&, ProtocolClient&, const std::string& token)> check;
};

// The same 55 goes into the call and into decipher, so the two must be changed together. A record
// without a data member gives an empty string instead of throwing.
std::string newestText(ProtocolClient& rpc, const std::string& token) {
    const auto answer = rpc.call("newestdraw", {token}, 55);
    return rpc.decipher(answer["data"], 55).value("data", "");
}

// This is a plain GET beside the protocol client. It is counted as a request of its own, which
// matters to the totals in the TestControl test.
std::string latestIssue(ServerProcess& server) {
    return servertest::getRaw(server.port(), "/newphase").body;
}

// Some checks depend on details of the faults. BadData still answers errcode 0, and only
// deciphering shows the damage. Cut gives no HTTP answer at all, which the raw helpers show as
// status 0. Delay checks only a lower bound, since a busy machine may take longer. StaleNewest
// lags one draw: its next issue is the one /newphase already calls latest. LatestField counts from
// 1, so 4:9<b>& changes index 3 of the newest row and leaves the row before it alone. EmptyTable
// keeps the marks around the data, while NoMarks removes them and keeps the rows.
const FaultCase kCases[] = {
    {"InitRefuse",
     {"--fault", "init-refuse=5:维护中"},
     [](ServerProcess&, ProtocolClient& rpc, const std::string&) {
         const auto answer = rpc.call("init", {});
         EXPECT_EQ(answer["errcode"], 5);
         EXPECT_EQ(answer["msg"], "维护中");
     }},
    {"InitWithoutDrawUrl",
     {"--fault", "init-no-drawurl"},
     [](ServerProcess&, ProtocolClient& rpc, const std::string&) {
         const auto record = rpc.decipher(rpc.call("init", {})["data"]);
         EXPECT_FALSE(record.contains("drawurl"));
         EXPECT_TRUE(record.contains("newphase"));
     }},
    {"HtmlPage",
     {"--fault", "html-page"},
     [](ServerProcess& server, ProtocolClient&, const std::string&) {
         const auto answer = servertest::postRaw(server.port(), "/", "DATA=GETRAND?1765000000");
         EXPECT_EQ(answer.status, 500);
         EXPECT_TRUE(answer.body.starts_with("<!DOCTYPE html>")) << answer.body;
     }},
    {"EmptyBody",
     {"--fault", "empty-body"},
     [](ServerProcess& server, ProtocolClient&, const std::string&) {
         const auto answer = servertest::postRaw(server.port(), "/", "DATA=GETRAND?1765000000");
         EXPECT_EQ(answer.status, 200);
         EXPECT_EQ(answer.body, "");
     }},
    {"BadData",
     {"--fault", "bad-data"},
     [](ServerProcess&, ProtocolClient& rpc, const std::string&) {
         const auto answer = rpc.call("init", {});
         EXPECT_EQ(answer["errcode"], 0);
         EXPECT_TRUE(rpc.decipher(answer["data"]).is_discarded());
     }},
    {"Delay",
     {"--fault", "delay=100"},
     [](ServerProcess& server, ProtocolClient&, const std::string&) {
         const auto started = std::chrono::steady_clock::now();
         EXPECT_EQ(latestIssue(server).size(), 11u);
         EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100));
     }},
    {"Cut",
     {"--fault", "cut"},
     [](ServerProcess& server, ProtocolClient&, const std::string&) {
         const auto post = servertest::postRaw(server.port(), "/", "DATA=GETRAND?1765000000");
         EXPECT_EQ(post.status, 0);
         EXPECT_EQ(post.body, "");
         EXPECT_EQ(servertest::getRaw(server.port(), "/newphase").status, 0);
     }},
    {"SevenNewestFields",
     {"--fault", "newest-fields=7"},
     [](ServerProcess&, ProtocolClient& rpc, const std::string& token) {
         EXPECT_EQ(text::splitText(newestText(rpc, token), draws::kNewestDrawSeparator).size(), 7u);
     }},
    {"NineNewestFields",
     {"--fault", "newest-fields=9"},
     [](ServerProcess&, ProtocolClient& rpc, const std::string& token) {
         EXPECT_EQ(text::splitText(newestText(rpc, token), draws::kNewestDrawSeparator).size(), 9u);
     }},
    {"StaleNewest",
     {"--fault", "stale-newest"},
     [](ServerProcess& server, ProtocolClient& rpc, const std::string& token) {
         draws::DrawPair pair;
         ASSERT_TRUE(draws::fillPairFromNewestText(newestText(rpc, token), pair));
         EXPECT_EQ(pair.next.issueNumber(), latestIssue(server));
         EXPECT_LT(pair.latest.issueNumber(), latestIssue(server));
     }},
    {"LatestField",
     {"--fault", "latest-field=4:9<b>&"},
     [](ServerProcess&, ProtocolClient& rpc, const std::string& token) {
         draws::DrawPair pair;
         ASSERT_TRUE(draws::fillPairFromNewestText(newestText(rpc, token), pair));
         EXPECT_EQ(pair.latest.result, "9<b>&");
         draws::DrawTable table;
         ASSERT_TRUE(draws::parseDrawTable(
             servertest::extractInnerData(rpc.callRaw("select_draw", {token, "2"})), table));
         ASSERT_EQ(table.size(), 2u);
         EXPECT_EQ(draws::recordFromRow(table[0]).issueNumber(), pair.latest.issueNumber());
         EXPECT_EQ(table[0][3], "9<b>&");
         EXPECT_EQ(table[1][3].size(), 5u) << "the rows before it are as drawn";
     }},
    {"DrawRows",
     {"--fault", "draw-rows=3"},
     [](ServerProcess&, ProtocolClient& rpc, const std::string& token) {
         draws::DrawTable table;
         ASSERT_TRUE(draws::parseDrawTable(
             servertest::extractInnerData(rpc.callRaw("select_draw", {token, "50"})), table));
         EXPECT_EQ(table.size(), 3u);
     }},
    {"DrawColumns",
     {"--fault", "draw-columns=4"},
     [](ServerProcess&, ProtocolClient& rpc, const std::string& token) {
         const auto inner = servertest::extractInnerData(rpc.callRaw("select_draw", {token, "2"}));
         const auto lines = text::splitText(inner, "\r\n");
         ASSERT_EQ(lines.size(), 2u);
         EXPECT_EQ(text::splitText(lines[0], draws::kDrawTableSeparator).size(), 4u);
     }},
    {"EmptyTable",
     {"--fault", "empty-table"},
     [](ServerProcess&, ProtocolClient& rpc, const std::string& token) {
         const std::string raw = rpc.callRaw("select_draw", {token, "50"});
         EXPECT_NE(raw.find("data\\\""), std::string::npos) << "the marks are still there";
         EXPECT_EQ(servertest::extractInnerData(raw), "");
     }},
    {"EmptyLatestIssue",
     {"--fault", "empty-latest-issue"},
     [](ServerProcess& server, ProtocolClient&, const std::string&) {
         const auto answer = servertest::getRaw(server.port(), "/newphase");
         EXPECT_EQ(answer.status, 200);
         EXPECT_EQ(answer.body, "");
     }},
    {"NoMarks",
     {"--fault", "no-marks"},
     [](ServerProcess&, ProtocolClient& rpc, const std::string& token) {
         const std::string raw = rpc.callRaw("select_draw", {token, "2"});
         EXPECT_EQ(raw.find("data\\\""), std::string::npos);
         EXPECT_EQ(raw.find("\"}\""), std::string::npos);
         const auto table = nlohmann::json::parse(raw)["data"].get<std::string>();
         EXPECT_EQ(text::splitText(table, "\r\n").size(), 2u);
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FaultCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const FaultCase& fault, std::ostream* out) {
    *out << fault.name;
}

// The fixture holds nothing, because each case needs a server started with its own arguments.
class Fault : public testing::TestWithParam<FaultCase> {};

TEST_P(Fault, ShowsAsAsked) {
    // Every case starts a server of its own, so one fault cannot affect another case.
    ServerProcess server(ServerOptions{GetParam().arguments});
    // This client posts to the path / instead of the default one, which the TestControl test sees
    // counted as /draw.php.
    ProtocolClient rpc(server.port(), server.deploy(), "/");
    GetParam().check(server, rpc, server.deploy().accessToken);
}

// The name of the case becomes part of the test's name, so it must be unique and made of letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(Server, Fault, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FaultCase>& test) { return test.param.name; });

TEST(TestControl, CountsRequestsAndDrawsOnDemand) {
    ServerProcess server(ServerOptions{{"--test-control"}});
    ProtocolClient rpc(server.port(), server.deploy());
    const std::string token = server.deploy().accessToken;
    // This request is the single /newphase counted below.
    const std::string before = latestIssue(server);
    ASSERT_EQ(rpc.call("newestdraw", {token})["errcode"], 0);

    // The total of 3 is one /newphase and two posts to /draw.php, because the one call first
    // fetches a random value with GETRAND and then sends newestdraw. The request for the counts is
    // not in them. They must be read before the later requests, which would raise them.
    const auto counts = nlohmann::json::parse(servertest::getRaw(server.port(), "/control/requests").body);
    EXPECT_EQ(counts["total"], 3);
    EXPECT_EQ(counts["/newphase"], 1);
    EXPECT_EQ(counts["/draw.php"], 2);
    EXPECT_EQ(counts["fn:GETRAND"], 1);
    EXPECT_EQ(counts["fn:newestdraw"], 1);

    const auto drawn = servertest::postRaw(server.port(), "/control/draw", "");
    ASSERT_EQ(drawn.status, 200) << drawn.body;
    const std::string after = latestIssue(server);
    EXPECT_EQ(nlohmann::json::parse(drawn.body)["issue"], after);
    // The issues are compared as text, which matches their order in number only while they have
    // the same length.
    EXPECT_GT(after, before);
    draws::DrawPair pair;
    ASSERT_TRUE(draws::fillPairFromNewestText(newestText(rpc, token), pair));
    // The forced draw must show in both places: as the latest issue of /newphase and as the latest
    // draw in the protocol's newest text.
    EXPECT_EQ(pair.latest.issueNumber(), after);
}

} // namespace
