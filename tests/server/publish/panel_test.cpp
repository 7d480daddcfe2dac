// The web-panel page and the state its script polls, against the running server.

#include "draws/draw_statistics.h"
#include "server/publish/statistics_section.h"
#include "tests/server/support/protocol_client.h"
#include "tests/support/server_control.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>

namespace {

using servertest::getRaw;
using testsupport::ServerProcess;

class PanelTest : public testing::Test {
protected:
    static void SetUpTestSuite() { server = new ServerProcess(testsupport::quietServer()); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    static std::string latestIssue() { return getRaw(server->port(), "/newphase").body; }
    static nlohmann::json state(const std::string& query = "") {
        const auto answer = getRaw(server->port(), "/panel.json" + query);
        EXPECT_EQ(answer.status, 200);
        return nlohmann::json::parse(answer.body, nullptr, false);
    }

    static ServerProcess* server;
};
ServerProcess* PanelTest::server = nullptr;

// "20190709028" as the page writes it: 20190709-028.
std::string displayed(const std::string& issue) {
    return issue.substr(0, 8) + "-" + issue.substr(8);
}

// The count of today's draws in the list's heading.
int todayCount(const std::string& part) {
    std::smatch count;
    return std::regex_search(part, count, std::regex("今日开奖（共([0-9]+)期）")) ? std::stoi(count[1]) : -1;
}

// The statistics part as the library makes it from every draw the server holds, read as a client reads
// them.
std::string statisticsOfEveryDraw(const ServerProcess& server) {
    constexpr int kMostDraws = 2000; // the quiet server holds a few hundred
    const auto newestFirst = testsupport::newestDraws(server, kMostDraws);
    EXPECT_FALSE(newestFirst.empty());
    std::vector<std::string> results;
    for (auto draw = newestFirst.rbegin(); draw != newestFirst.rend(); ++draw) {
        results.push_back(draw->result);
    }
    return server::statisticsSection(draws::drawStatistics(results));
}

// How many rows of draws a piece of today's list holds.
int rowCount(const std::string& markup) {
    int rows = 0;
    for (size_t at = markup.find("<tr><td>"); at != std::string::npos; at = markup.find("<tr><td>", at + 1)) {
        ++rows;
    }
    return rows;
}

TEST_F(PanelTest, TheStateGivesTheNewDrawsPartsAndOnlyTheIssueWhileNothingIsNew) {
    const std::string before = latestIssue();
    const nlohmann::json whole = state();
    ASSERT_TRUE(whole.is_object());
    EXPECT_EQ(whole["latest"], before);
    const int countBefore = todayCount(whole["today"].get<std::string>());
    EXPECT_GT(countBefore, 0);
    EXPECT_EQ(rowCount(whole["today"]), countBefore);
    EXPECT_NE(whole["draw"].get<std::string>().find("第" + displayed(before) + "期"), std::string::npos);
    EXPECT_NE(whole["draw"].get<std::string>().find("<h1>模拟开奖 · 非真实结果 · 第"), std::string::npos)
        << "the quiet server's draws are made up, and the heading says so";
    EXPECT_NE(whole["trend"].get<std::string>().find("<table class=\"trend\">"), std::string::npos);

    // The page already shows the latest draw: the issue alone.
    EXPECT_EQ(state("?since=" + before), (nlohmann::json{{"latest", before}}));

    ASSERT_TRUE(testsupport::drawNow(*server));
    const std::string middle = latestIssue();
    ASSERT_TRUE(testsupport::drawNow(*server));
    const std::string after = latestIssue();
    ASSERT_NE(after, middle);
    // A page that shows an earlier draw of today's gets the rows above it, newest first, and the list's
    // new heading, not the whole list again.
    const nlohmann::json moved = state("?since=" + before);
    EXPECT_EQ(moved["latest"], after);
    EXPECT_NE(moved["draw"].get<std::string>().find("第" + displayed(after) + "期"), std::string::npos);
    EXPECT_FALSE(moved.contains("today"));
    EXPECT_EQ(todayCount(moved["todayHeading"].get<std::string>()), countBefore + 2);
    const std::string added = moved["todayAdded"];
    EXPECT_EQ(rowCount(added), 2);
    EXPECT_LT(added.find(displayed(after)), added.find(displayed(middle))) << "newest first";
    EXPECT_EQ(added.find(displayed(before)), std::string::npos);
    // A page that shows none of today's draws (another day's, or none) gets the whole list.
    for (const char* shown : {"?since=20000101001", "?since=", ""}) {
        const nlohmann::json fresh = state(shown);
        EXPECT_FALSE(fresh.contains("todayAdded")) << shown;
        const std::string today = fresh["today"];
        EXPECT_EQ(todayCount(today), countBefore + 2) << shown;
        EXPECT_EQ(rowCount(today), countBefore + 2) << shown;
        EXPECT_LT(today.find(displayed(after)), today.find(displayed(before))) << "newest first";
    }
    EXPECT_EQ(state("?since=" + after).size(), 1u);
}

// Over the whole history, not only today's draws; and a new draw moves them on.
TEST_F(PanelTest, TheStatisticsCoverEveryStoredDrawAndFollowEachNewDraw) {
    const std::string before = latestIssue();
    const std::string stats = state()["stats"];
    EXPECT_EQ(stats, statisticsOfEveryDraw(*server));
    // The verdict itself is whatever chance gave these random draws: the equality above checks it.
    for (const char* part : {"遗漏与冷热", "万位", "个位", "长龙", "冷热检验", "结论："}) {
        EXPECT_NE(stats.find(part), std::string::npos) << part;
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(testsupport::drawNow(*server));
    }
    const nlohmann::json moved = state("?since=" + before);
    EXPECT_NE(moved["stats"], stats);
    EXPECT_EQ(moved["stats"], statisticsOfEveryDraw(*server));
}

// Without script the page shows what the state would: the same parts, and the script finds its way
// from the body's attributes alone; nothing is fetched from elsewhere.
TEST_F(PanelTest, ThePageCarriesTheStatesPartsAndItsOwnSmallScript) {
    const std::string page = getRaw(server->port(), "/panel").body;
    const nlohmann::json parts = state();
    const std::string issue = parts["latest"];
    for (const char* part : {"draw", "trend", "today", "stats"}) {
        EXPECT_NE(page.find(parts[part].get<std::string>()), std::string::npos) << part;
    }
    EXPECT_NE(
        page.find("<body data-issue=\"" + issue + "\" data-state=\"panel.json\" data-poll-ms=\"1000\">"),
        std::string::npos);
    // A test may ask for a quicker pace.
    testsupport::ServerProcess quick(testsupport::quietServer({"--panel-poll", "50"}));
    EXPECT_NE(getRaw(quick.port(), "/panel").body.find("data-poll-ms=\"50\""), std::string::npos);
    EXPECT_NE(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find(" src="), std::string::npos);
    // A phone lays it out at its own width; its icon is inside it (tests/server/publish/panel_layout_test
    // shows both in a browser).
    EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"),
              std::string::npos);
    EXPECT_NE(page.find("<link rel=\"icon\" href=\"data:image/svg+xml,"), std::string::npos);
    std::vector<std::string> addresses;
    const std::regex address("(https?:)?//[^\"' )]+");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), address); it != std::sregex_iterator();
         ++it) {
        addresses.push_back(it->str());
    }
    // The footer's two links, which the client opens in the browser, and nothing else.
    EXPECT_EQ(addresses, (std::vector<std::string>{"https://www.cwl.gov.cn/", "https://www.zhcw.com/"}));
}

// The deployment's lotteryName heads the page and the state's draw band, as markup text; without it the
// page names 重庆时时彩 as it always did. Made-up draws are headed as such in place of the name.
TEST_F(PanelTest, TheDeploymentsLotteryNameHeadsThePage) {
    testsupport::ServerOptions named = testsupport::quietServer();
    named.lotteryName = "天津时时彩<i>&";
    ServerProcess namedServer(named);
    testsupport::ServerOptions archive{{"--source", "none"}}; // no made-up draws
    archive.lotteryName = named.lotteryName;
    ServerProcess namedArchive(archive);
    const struct {
        const ServerProcess* server;
        std::string name;
        std::string heading;
    } cases[] = {{server, "重庆时时彩", "模拟开奖 · 非真实结果"},
                 {&namedServer, "天津时时彩&lt;i&gt;&amp;", "模拟开奖 · 非真实结果"},
                 {&namedArchive, "天津时时彩&lt;i&gt;&amp;", "天津时时彩&lt;i&gt;&amp;"}};
    for (const auto& c : cases) {
        const std::string page = getRaw(c.server->port(), "/panel").body;
        EXPECT_NE(page.find("<title>" + c.name + " 开奖公告</title>"), std::string::npos) << c.name;
        const auto state = nlohmann::json::parse(getRaw(c.server->port(), "/panel.json").body);
        EXPECT_TRUE(state["draw"].get<std::string>().starts_with("<h1>" + c.heading + " · 第")) << c.heading;
    }
    EXPECT_EQ(getRaw(namedServer.port(), "/panel").body.find("重庆"), std::string::npos);
}

} // namespace
