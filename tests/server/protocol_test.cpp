// The protocol against the running server, spoken as the client speaks it.

#include "draws/draw_record.h"
#include "tests/server/protocol_client.h"
#include "tests/support/server_process.h"
#include "text/split.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using servertest::ProtocolClient;
using testsupport::ServerProcess;

// Sends calls to a running server as a client would and checks the deciphered answers. One server
// process is started for the whole suite and shared through a static pointer, while every test
// makes its own client for the address it needs. Most answers go through call and decipher, which
// are given the same number; the draw tables are taken from the raw reply by extractInnerData and
// parsed from there. The plain /newphase answer serves as the reference for which issue is the
// latest.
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
        // A missing errcode reads as -1 and so fails like a wrong one. The assertion stops the
        // test before the data member is used.
        ASSERT_EQ(answer.value("errcode", -1), 0) << path;
        const auto record = rpc.decipher(answer["data"], 4321);
        ASSERT_TRUE(record.is_object()) << path;
        EXPECT_EQ(record["drawurl"], server->baseUrl() + "/draw.php");
        EXPECT_EQ(record["newphase"], server->baseUrl() + "/newphase");
        EXPECT_EQ(record["advert1"], server->baseUrl() + "/panel");
        // The suite's server is started without release options, so these members are present but
        // empty.
        EXPECT_EQ(record["version"], "");
        EXPECT_EQ(record["proupurl"], "");
        EXPECT_TRUE(record.contains("prosha256"));
    }
}

TEST_F(Protocol, NewestDrawMatchesTheLatestIssueAndNamesTheNextOne) {
    auto rpc = client();
    const auto answer = rpc.call("newestdraw", {token()}, 77);
    ASSERT_EQ(answer.value("errcode", -1), 0);
    const auto data = rpc.decipher(answer["data"], 77);
    draws::DrawPair pair;
    // Asserted, not expected, because all later checks read the pair this call fills.
    ASSERT_TRUE(draws::fillPairFromNewestText(data["data"].get<std::string>(), pair));
    const auto latestIssue = servertest::getRaw(server->port(), "/newphase");
    EXPECT_EQ(latestIssue.body, pair.latest.issueNumber());
    EXPECT_EQ(pair.latest.result.size(), 5u);
    EXPECT_GT(pair.latest.seedBase, 0);
    EXPECT_EQ(pair.latest.time.size(), 19u); // YYYY-MM-DD HH:MM:SS
    // Issue numbers and times are fixed-width text, so comparing them as text gives their order in
    // time: "2026-03-10 23:59:00" sorts before "2026-03-11 00:00:00".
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
        // The checks below index the first two columns, so the width of each row is settled first.
        ASSERT_EQ(row.size(), draws::kDrawTableColumns);
    }
    // The day and the number within the day, joined, make the issue: "20260310" and "028" give
    // "20260310028".
    EXPECT_EQ(table[0][0] + table[0][1], servertest::getRaw(server->port(), "/newphase").body);
    // Starts at 1 because each row is compared with the one before it. The strict comparison also
    // rules out a repeated issue.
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
    // std::stoi has dropped the leading zeros: issue 20260309120 gives "2026-3-9" here and
    // "2026-03-09" below.
    const std::string plain = year + "-" + std::to_string(month) + "-" + std::to_string(day);
    const std::string padded = year + "-" + newest.substr(4, 2) + "-" + newest.substr(6, 2);
    for (const auto& dayText : {plain, padded}) {
        draws::DrawTable table;
        ASSERT_TRUE(draws::parseDrawTable(
            servertest::extractInnerData(rpc.callRaw("select_draw_date", {token(), dayText})), table));
        EXPECT_EQ(table.front()[0] + table.front()[1], newest) << dayText;
        // With the newest draw in front, a last row numbered 001 shows that the answer reaches
        // back to the day's first draw.
        EXPECT_EQ(table.back()[1], "001") << dayText;
    }
}

TEST_F(Protocol, GetInitGivesANotice) {
    auto rpc = client();
    const auto answer = rpc.call("getInit", {token()}, 9999);
    ASSERT_EQ(answer.value("errcode", -1), 0);
    EXPECT_FALSE(rpc.decipher(answer["data"], 9999)["data"].get<std::string>().empty());
}

} // namespace
