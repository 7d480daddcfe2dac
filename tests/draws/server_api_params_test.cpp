// What each data call puts into the envelope's parameter list, read back from the wire.
#include "draws/server_api.h"
#include "tests/net/envelope_helpers.h"
#include "tests/net/raw_http_server.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nettest::RawHttpServer;
using namespace std::chrono_literals;

// One key for the whole file, because answer hands it out and envelopeOf later needs the same one
// to open the recorded request.
const std::string kRequestKey = "request-key-001";

// The key and the factor need only match at both ends. The same settings go to the ServerApi and
// to the helpers that answer and open its requests, so the token is all that varies.
net::DeploySettings deployWithToken(const std::string& token) {
    net::DeploySettings deploy;
    deploy.fixedKey = "9zz8yy7xx6ww5vv";
    deploy.answerFactor = 31337;
    deploy.accessToken = token;
    return deploy;
}

// Answers "init" with the draw address in the outer answer (no data to decipher) and every other call
// with an empty success.
std::optional<std::string> answer(const net::DeploySettings& deploy, const RawHttpServer& self,
                                  const std::string& request) {
    // The helper yields no value for a request that is neither the key call nor "init", and
    // control then falls through to the empty success below.
    if (auto answer = nettest::keyOrInitAnswer(deploy, kRequestKey, request, self.url("/draw"))) {
        return answer;
    }
    return RawHttpServer::response(200, R"({"errcode":0,"msg":"","data":""})");
}

struct ParamCase {
    const char* token;
    const char* function;
    std::function<void(draws::ServerApi&)> run;
    const char* params;
};

// The calls' own results are not checked, since the answer carries no data; what counts is the
// request each one sent. An empty token keeps its place when other parameters follow it, as in
// ["","50"], but with nothing after it the list shrinks to [].
TEST(ServerApiParameters, EachCallSendsItsParametersEmptyOnesWhereTheyBelong) {
    draws::DrawTable table;
    std::vector<std::string> texts;
    std::string text;
    const ParamCase cases[] = {
        {"", "select_draw", [&](draws::ServerApi& api) { api.fetchRecentDraws(50, table); }, R"(["","50"])"},
        {"t", "select_draw", [&](draws::ServerApi& api) { api.fetchRecentDraws(50, table); },
         R"(["t","50"])"},
        {"", "select_draw_date", [&](draws::ServerApi& api) { api.fetchDrawsOfDay(2017y / 2 / 4, table); },
         R"(["","2017-2-4"])"},
        {"t", "select_draw_date", [&](draws::ServerApi& api) { api.fetchDrawsOfDay(2017y / 12 / 31, table); },
         R"(["t","2017-12-31"])"},
        {"", "newestdraw", [&](draws::ServerApi& api) { api.fetchNewestDraw(texts); }, "[]"},
        {"t", "newestdraw", [&](draws::ServerApi& api) { api.fetchNewestDraw(texts); }, R"(["t"])"},
        {"", "getInit", [&](draws::ServerApi& api) { api.fetchInitData(text); }, "[]"},
        {"", "getforecast",
         [&](draws::ServerApi& api) {
             // The empty last name must still arrive as a trailing "", so that the list keeps one
             // entry for each plan asked for.
             api.fetchForecasts("", {"前三直选", ""}, texts);
         },
         R"(["","","前三直选",""])"},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " token '" + c.token + "'");
        const net::DeploySettings deploy = deployWithToken(c.token);
        // The handler needs the server's own address for the "/draw" link, but the server takes
        // the handler in its constructor. The pointer closes that circle and must be set before
        // connect sends the first request.
        RawHttpServer* self = nullptr;
        RawHttpServer server([&](const std::string& request) { return answer(deploy, *self, request); });
        self = &server;
        draws::ServerApi api(deploy);
        ASSERT_TRUE(api.connect(server.url("/appinit.php"), 1011));
        c.run(api);

        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 4u); // key and init, key and the call
        const auto envelope = nlohmann::json::parse(nettest::envelopeOf(deploy, kRequestKey, requests[3]));
        EXPECT_EQ(envelope.at("funname"), c.function);
        EXPECT_EQ(envelope.at("appid"), "1011");
        EXPECT_EQ(envelope.at("param").dump(-1, ' ', false), c.params);
        // connect was given /appinit.php, so the path /draw shows that the call followed the
        // address in the init answer.
        EXPECT_TRUE(requests[3].starts_with("POST /draw HTTP/1.1\r\n"));
    }
}

} // namespace
