// The protocol against the running server, spoken as the client speaks it.

#include "draws/draw_record.h"
#include "net/cipher.h"
#include "plans/plan_manager.h"
#include "tests/server/support/protocol_client.h"
#include "tests/support/server_process.h"
#include "text/split.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using servertest::ProtocolClient;
using testsupport::ServerProcess;

class Protocol : public testing::Test {
protected:
    static void SetUpTestSuite() { server = new ServerProcess(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    ProtocolClient client(const std::string& path = "/draw.php") const {
        return ProtocolClient(server->port(), server->deploy(), path);
    }
    std::string token() const { return server->deploy().accessToken; }

    static ServerProcess* server;
};
ServerProcess* Protocol::server = nullptr;

TEST_F(Protocol, InitAnswersAtBothAppInitAddressesWithEveryMember) {
    for (const std::string path : {"/", "/appinit.php"}) {
        auto rpc = client(path);
        const auto answer = rpc.call("init", {}, 4321);
        ASSERT_EQ(answer.value("errcode", -1), 0) << path;
        const auto record = rpc.decipher(answer["data"], 4321);
        ASSERT_TRUE(record.is_object()) << path;
        EXPECT_EQ(record["drawurl"], server->baseUrl() + "/draw.php");
        EXPECT_EQ(record["newphase"], server->baseUrl() + "/newphase");
        EXPECT_EQ(record["advert1"], server->baseUrl() + "/panel");
        EXPECT_EQ(record["version"], "");
        EXPECT_EQ(record["proupurl"], "");
        EXPECT_TRUE(record.contains("prosha256"));
        EXPECT_EQ(record["drawsource"], "generated") << "the test's server makes its draws up";
    }
}

TEST_F(Protocol, NewestDrawMatchesTheLatestIssueAndNamesTheNextOne) {
    auto rpc = client();
    const auto answer = rpc.call("newestdraw", {token()}, 77);
    ASSERT_EQ(answer.value("errcode", -1), 0);
    const auto data = rpc.decipher(answer["data"], 77);
    draws::DrawPair pair;
    ASSERT_TRUE(draws::fillPairFromNewestText(data["data"].get<std::string>(), pair));
    const auto latestIssue = servertest::getRaw(server->port(), "/newphase");
    EXPECT_EQ(latestIssue.body, pair.latest.issueNumber());
    EXPECT_EQ(pair.latest.result.size(), 5u);
    EXPECT_GT(pair.latest.seedBase, 0);
    EXPECT_EQ(pair.latest.time.size(), 19u); // YYYY-MM-DD HH:MM:SS
    EXPECT_GT(pair.next.issueNumber(), pair.latest.issueNumber());
    EXPECT_GT(pair.next.time, pair.latest.time);
}

TEST_F(Protocol, SelectDrawGivesTheNewestDrawsAsTheClientExtractsThem) {
    auto rpc = client();
    const std::string raw = rpc.callRaw("select_draw", {token(), "50"});
    draws::DrawTable table;
    ASSERT_TRUE(draws::parseDrawTable(servertest::extractInnerData(raw), table)) << raw.substr(0, 200);
    ASSERT_EQ(table.size(), 50u);
    for (const auto& row : table) {
        ASSERT_EQ(row.size(), draws::kDrawTableColumns);
    }
    EXPECT_EQ(table[0][0] + table[0][1], servertest::getRaw(server->port(), "/newphase").body);
    for (size_t i = 1; i < table.size(); ++i) {
        EXPECT_GT(table[i - 1][0] + table[i - 1][1], table[i][0] + table[i][1]) << "newest first";
    }
}

TEST_F(Protocol, SelectDrawDateTakesTheDayWithOrWithoutLeadingZeros) {
    auto rpc = client();
    const std::string newest = servertest::getRaw(server->port(), "/newphase").body;
    const std::string year = newest.substr(0, 4);
    const int month = std::stoi(newest.substr(4, 2));
    const int day = std::stoi(newest.substr(6, 2));
    const std::string plain = year + "-" + std::to_string(month) + "-" + std::to_string(day);
    const std::string padded = year + "-" + newest.substr(4, 2) + "-" + newest.substr(6, 2);
    for (const auto& dayText : {plain, padded}) {
        draws::DrawTable table;
        ASSERT_TRUE(draws::parseDrawTable(
            servertest::extractInnerData(rpc.callRaw("select_draw_date", {token(), dayText})), table));
        EXPECT_EQ(table.front()[0] + table.front()[1], newest) << dayText;
        EXPECT_EQ(table.back()[1], "001") << dayText;
    }
}

// The plan's forecast after the draws of a table (newest first), replayed oldest first as the client
// rebuilds its plans.
std::string forecastAfter(const std::string& planName, const draws::DrawTable& newestFirst) {
    plans::PlanManager manager;
    manager.setResetAfterMisses(false);
    manager.addPlanByName(planName, planName, 0);
    for (auto row = newestFirst.rbegin(); row != newestFirst.rend(); ++row) {
        const auto draw = draws::recordFromRow(*row);
        manager.processDraw(draw.issueNumber(), draw.result, draw.seedBase);
    }
    return manager.currentForecastNamed(planName);
}

TEST_F(Protocol, GetForecastGivesThePlansForecastAfterTheNewestDraws) {
    auto rpc = client();
    const auto recent = [&] {
        draws::DrawTable table;
        draws::parseDrawTable(servertest::extractInnerData(rpc.callRaw("select_draw", {token(), "50"})),
                              table);
        return table;
    };
    const std::vector<std::string> names = {"后一大小", "不存在的计划", "后二单式50注", ""};
    // A draw may fall due between the calls; then ask again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto before = recent();
        std::vector<std::string> params = {token(), "计划"};
        params.insert(params.end(), names.begin(), names.end());
        const auto answer = rpc.call("getforecast", params);
        if (recent() != before) {
            continue;
        }
        ASSERT_EQ(answer.value("errcode", -1), 0) << answer.dump();
        const auto forecasts = nlohmann::ordered_json::parse(answer["data"].get<std::string>());
        ASSERT_EQ(forecasts.size(), names.size());
        EXPECT_EQ(forecasts.begin().key(), "后一大小") << "one member per key, in order";
        EXPECT_FALSE(forecasts["后一大小"].get<std::string>().empty());
        EXPECT_EQ(forecasts["后一大小"], forecastAfter("后一大小", before));
        EXPECT_EQ(forecasts["后二单式50注"], forecastAfter("后二单式50注", before));
        EXPECT_EQ(forecasts["不存在的计划"], "");
        EXPECT_EQ(forecasts[""], "");
        return;
    }
    FAIL() << "the draws kept changing";
}

TEST_F(Protocol, GetInitGivesANotice) {
    auto rpc = client();
    const auto answer = rpc.call("getInit", {token()}, 9999);
    ASSERT_EQ(answer.value("errcode", -1), 0);
    EXPECT_FALSE(rpc.decipher(answer["data"], 9999)["data"].get<std::string>().empty());
}

} // namespace

namespace {

// Every refusal is a JSON answer with a non-zero errcode and a message in Chinese.
void expectRefusal(const std::string& answerText, int errcode, const std::string& context) {
    const auto answer = nlohmann::json::parse(answerText, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << context << ": " << answerText;
    EXPECT_EQ(answer.value("errcode", -1), errcode) << context;
    const std::string message = answer.value("msg", "");
    EXPECT_TRUE(std::any_of(message.begin(), message.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        << context << ": " << message;
    EXPECT_EQ(answer.value("data", "?"), "") << context;
}

TEST_F(Protocol, GarbageBodiesAreRefusedAndTheServerCarriesOn) {
    const std::pair<std::string, int> cases[] = {
        {"", 2},
        {"hello", 2},
        {"DATA=", 2},
        {"DATA=XYZW", 2},
        {"DATA=ABC", 2},
        {"DATA=GETRAND?abc", 2},
        {"DATA=" + std::string(64, 'A'), 1}, // hex, but no key opens it
        {std::string("DATA=\x00\xff\x01", 8), 2},
    };
    for (const auto& [body, errcode] : cases) {
        const auto answer = servertest::postRaw(server->port(), "/draw.php", body);
        EXPECT_EQ(answer.status, 200);
        expectRefusal(answer.body, errcode, "body " + body);
    }
    EXPECT_EQ(servertest::getRaw(server->port(), "/newphase").body.size(), 11u);
}

TEST_F(Protocol, AKeyServesOneCallOnly) {
    auto rpc = client();
    const std::string body = rpc.callBody(rpc.requestKey(), "newestdraw", {token()});
    EXPECT_EQ(nlohmann::json::parse(servertest::postRaw(server->port(), "/draw.php", body).body)["errcode"],
              0);
    const auto replay = servertest::postRaw(server->port(), "/draw.php", body);
    expectRefusal(replay.body, 1, "replayed key");
    EXPECT_EQ(nlohmann::json::parse(replay.body)["msg"], "请求密钥无效或已过期");
}

TEST_F(Protocol, AKeyBelongsToTheAddressThatAskedForIt) {
    auto rpc = client();
    const std::string body = rpc.callBody(rpc.requestKey("127.0.0.2"), "newestdraw", {token()});
    expectRefusal(servertest::postRaw(server->port(), "/draw.php", body, "127.0.0.1").body, 1,
                  "other address");
    // The stranger's attempt did not spend it.
    const auto own = servertest::postRaw(server->port(), "/draw.php", body, "127.0.0.2");
    EXPECT_EQ(nlohmann::json::parse(own.body)["errcode"], 0) << own.body;
}

TEST_F(Protocol, CallsWithWrongTokensFunctionsOrParametersAreRefused) {
    const struct {
        std::string function;
        std::vector<std::string> params;
        int errcode;
    } cases[] = {
        {"newestdraw", {"wrong"}, 4},
        {"newestdraw", {}, 4},
        {"newestdraw", {"令牌"}, 4}, // a non-ASCII parameter arrives intact, so it is a token mismatch
        {"select_draw", {"", "50"}, 4},
        {"getInit", {token().substr(1)}, 4},
        {"nosuch", {token()}, 3},
        {"INIT", {}, 3},
        {"select_draw", {token()}, 5},
        {"select_draw", {token(), "abc"}, 5},
        {"select_draw", {token(), "-5"}, 5},
        {"select_draw_date", {token(), "2017-13-1"}, 5},
        {"select_draw_date", {token(), "20170204"}, 5},
    };
    auto rpc = client();
    for (const auto& c : cases) {
        expectRefusal(rpc.callRaw(c.function, c.params), c.errcode, c.function);
    }
}

TEST_F(Protocol, AnEnvelopeThatIsNotJsonIsRefusedAndItsKeySpent) {
    auto rpc = client();
    const std::string key = rpc.requestKey();
    const auto& fixedKey = rpc.deploy().fixedKey;
    const std::string body =
        "DATA=" + net::bytesToHex(net::rc4(net::bytesToHex(net::rc4("{oops", fixedKey)), key));
    expectRefusal(servertest::postRaw(server->port(), "/draw.php", body).body, 2, "bad envelope");
    expectRefusal(
        servertest::postRaw(server->port(), "/draw.php", rpc.callBody(key, "newestdraw", {token()})).body, 1,
        "spent key");
}

TEST_F(Protocol, BodiesAbove64KiBAreRefused) {
    // A form body above the HTTP library's own 8 KiB form limit still reaches the protocol.
    expectRefusal(servertest::postRaw(server->port(), "/draw.php", "DATA=" + std::string(20'000, 'A')).body,
                  1, "20,000 bytes");
    const auto answer = servertest::postRaw(server->port(), "/draw.php", "DATA=" + std::string(70'000, 'A'));
    EXPECT_EQ(answer.status, 413);
    expectRefusal(answer.body, 6, "70,000 bytes");
}

TEST_F(Protocol, FiftyClientsPollingAtOnceAreAllAnswered) {
    constexpr int kClients = 50;
    constexpr int kRounds = 4;
    constexpr int kAddresses = 10; // five clients behind each, as in a household or an office
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            auto rpc = client();
            rpc.setSourceAddress("127.0.0." + std::to_string(1 + c % kAddresses));
            for (int round = 0; round < kRounds; ++round) {
                const auto issue = servertest::getRaw(server->port(), "/newphase");
                const auto answer = rpc.call("newestdraw", {token()}, c * 100 + round);
                draws::DrawPair pair;
                const bool ok = issue.status == 200 && issue.body.size() == 11 &&
                                answer.value("errcode", -1) == 0 &&
                                draws::fillPairFromNewestText(
                                    rpc.decipher(answer["data"], c * 100 + round).value("data", ""), pair);
                if (!ok) {
                    ++failures;
                }
            }
        });
    }
    for (auto& thread : clients) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(Protocol, ControlRoutesAreAbsentWithoutTheFlag) {
    const std::string before = servertest::getRaw(server->port(), "/newphase").body;
    EXPECT_EQ(servertest::getRaw(server->port(), "/control/requests").status, 404);
    EXPECT_EQ(servertest::postRaw(server->port(), "/control/draw", "").status, 404);
    EXPECT_EQ(servertest::getRaw(server->port(), "/newphase").body, before);
}

TEST_F(Protocol, ReleaseAddressesAreNotFoundWithoutARelease) {
    EXPECT_EQ(servertest::getRaw(server->port(), "/release/client").status, 404);
}

TEST(ServerRestart, KeepsEveryDrawUnchanged) {
    ServerProcess server;
    ProtocolClient rpc(server.port(), server.deploy());
    const auto table = [&] {
        return servertest::extractInnerData(
            rpc.callRaw("select_draw", {server.deploy().accessToken, "2000"}));
    };
    const auto beforeLines = text::splitText(table(), "\r\n");
    // At least the seven back-filled days, however early in today it is.
    ASSERT_GE(beforeLines.size(), 7u * 120u);
    server.restart();
    // Draws may have come due meanwhile; they stand in front of the old ones, which are all still there.
    const auto afterLines = text::splitText(table(), "\r\n");
    ASSERT_GE(afterLines.size(), beforeLines.size());
    const size_t added = afterLines.size() - beforeLines.size();
    for (size_t i = 0; i + added < afterLines.size() && i < beforeLines.size(); ++i) {
        ASSERT_EQ(afterLines[i + added], beforeLines[i]);
    }
}

} // namespace
