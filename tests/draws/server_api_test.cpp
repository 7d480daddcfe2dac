// ServerApi against the reference server on a loopback port.
#include "draws/lottery_time.h"
#include "draws/server_api.h"
#include "tests/net/raw_http_server.h"
#include "tests/support/server_control.h"
#include "tests/support/server_process.h"

#include <gtest/gtest.h>

namespace {

using draws::DrawTable;
using draws::ServerApi;
using testsupport::ServerOptions;
using testsupport::ServerProcess;

constexpr int32_t kAppId = 1011;

ServerOptions withFault(const std::string& fault) {
    return testsupport::quietServer({"--fault", fault});
}

// Expects YYYYMMDD: "20170204" is cut into 2017, 02 and 04. Text that is too short or not numeric
// makes substr or stoi throw, but a day that does not exist passes unnoticed, since year_month_day
// does not check itself.
std::chrono::year_month_day dayOf(const std::string& date) {
    return std::chrono::year_month_day{
        std::chrono::year(std::stoi(date.substr(0, 4))),
        std::chrono::month(static_cast<unsigned>(std::stoi(date.substr(4, 2)))),
        std::chrono::day(static_cast<unsigned>(std::stoi(date.substr(6, 2))))};
}

// The newest draw is fetched first and every later answer is compared with it, so the test holds
// only while no draw happens between the calls; hence the quiet server.
TEST(ServerApi, ClientAndServerAgreeOnEveryFunction) {
    ServerProcess server(testsupport::quietServer());
    ServerApi api(server.deploy());
    // Both the bare root and the appinit.php path must answer the init call, and connecting a
    // second time on the same object must work.
    ASSERT_TRUE(api.connect(server.baseUrl() + "/", kAppId)) << api.lastError();
    ASSERT_TRUE(api.connect(server.baseUrl() + "/appinit.php", kAppId)) << api.lastError();
    const draws::InitInfo& info = api.initInfo();
    for (const std::string* address : {&info.drawurl, &info.newphase, &info.advert1}) {
        EXPECT_TRUE(address->starts_with(server.baseUrl() + "/")) << *address;
    }
    EXPECT_EQ(api.initValue("drawurl"), info.drawurl);

    std::vector<std::string> fields;
    ASSERT_TRUE(api.fetchNewestDraw(fields));
    draws::DrawPair pair;
    ASSERT_TRUE(draws::fillPairFromFields(fields, pair)) << fields.size();
    EXPECT_EQ(pair.latest.result.size(), 5u);
    EXPECT_NE(pair.latest.seedBase, 0);
    // The draw times are texts in the lottery's local time. Only with the deployment's offset can
    // they be set against the system clock: at 480 minutes, 10:00 is 02:00 UTC, and without the
    // offset a fresh draw would seem eight hours in the future.
    const auto latestTime =
        draws::lotteryTimeToUnix(pair.latest.time, server.deploy().lotteryUtcOffsetMinutes);
    const auto nextTime = draws::lotteryTimeToUnix(pair.next.time, server.deploy().lotteryUtcOffsetMinutes);
    ASSERT_TRUE(latestTime && nextTime) << pair.latest.time << " " << pair.next.time;
    EXPECT_GT(*nextTime, *latestTime);
    EXPECT_LE(*latestTime, clocks::systemClock().unixSeconds());

    EXPECT_EQ(api.fetchLatestIssue(), pair.latest.issueNumber());

    DrawTable recent;
    ASSERT_TRUE(api.fetchRecentDraws(50, recent)) << api.lastError();
    ASSERT_EQ(recent.size(), 50u);
    EXPECT_EQ(draws::recordFromRow(recent[0]), pair.latest);
    for (size_t i = 1; i < recent.size(); ++i) {
        ASSERT_EQ(recent[i].size(), 5u);
        // Comparing joined text works because both parts have a fixed width with leading zeros:
        // "20170204009" sorts before "20170204010", and "20170203120" before "20170204001". The
        // strict comparison also rules out a draw listed twice.
        EXPECT_LT(recent[i][0] + recent[i][1], recent[i - 1][0] + recent[i - 1][1]);
    }

    DrawTable day;
    // The day comes from the newest draw, not from today's date, so the table has at least that
    // draw even just after midnight.
    ASSERT_TRUE(api.fetchDrawsOfDay(dayOf(pair.latest.date), day)) << api.lastError();
    ASSERT_FALSE(day.empty());
    EXPECT_EQ(draws::recordFromRow(day[0]), pair.latest);
    for (const auto& row : day) {
        EXPECT_EQ(row[0], pair.latest.date);
    }

    std::string initData;
    EXPECT_TRUE(api.fetchInitData(initData));
    EXPECT_NE(initData.find(pair.latest.issueNumber()), std::string::npos) << initData;

    std::vector<std::string> forecasts;
    ASSERT_TRUE(api.fetchForecasts("", {"没有这个计划", "前三直选"}, forecasts));
    // One text comes back per name asked, in the same order; an unknown name gives an empty text
    // and does not fail the call.
    ASSERT_EQ(forecasts.size(), 2u);
    EXPECT_EQ(forecasts[0], "");
}

// The text is a fixed prefix, the message, then the code. A refusal shows the server's own message
// and code (X and 5); the failures the client finds itself share 9999 and differ only in wording.
TEST(ServerApi, ConnectFailuresReadAsTheUserSeesThem) {
    struct Case {
        const char* fault;
        const char* lastError;
    };
    const Case cases[] = {
        {"init-refuse=5:X", "初始化连接服务器失败！：X 错误代码：5"},
        {"empty-body", "初始化连接服务器失败！：服务器访问失败! 错误代码：9999"},
        {"cut", "初始化连接服务器失败！：服务器访问失败! 错误代码：9999"},
        {"html-page", "初始化连接服务器失败！：服务器访问错误! 错误代码：9999"},
        {"bad-data", "初始化连接服务器失败！：服务器访问错误!2 错误代码：9999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ServerProcess server(withFault(c.fault));
        ServerApi api(server.deploy());
        EXPECT_FALSE(api.connect(server.baseUrl() + "/appinit.php", kAppId));
        EXPECT_EQ(api.lastError(), c.lastError);
        EXPECT_EQ(api.initInfo(), draws::InitInfo{});
    }

    ServerApi api(net::DeploySettings{});
    // Nothing listens here, yet the text equals that of an empty body. The transport's cause, such
    // as a refused connection, is reported by connectToFirst instead.
    EXPECT_FALSE(api.connect("http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/", kAppId));
    EXPECT_EQ(api.lastError(), "初始化连接服务器失败！：服务器访问失败! 错误代码：9999");
}

TEST(ServerApi, AnInitRecordWithoutDrawAddressLeavesTheDrawCallsFailing) {
    ServerProcess server(withFault("init-no-drawurl"));
    ServerApi api(server.deploy());
    ASSERT_TRUE(api.connect(server.baseUrl() + "/appinit.php", kAppId)) << api.lastError();
    EXPECT_EQ(api.initInfo().drawurl, "");
    EXPECT_FALSE(api.initInfo().newphase.empty());

    std::vector<std::string> fields;
    // Connecting succeeded, so the missing address shows only now, in the same words as a server
    // that cannot be reached.
    EXPECT_FALSE(api.fetchNewestDraw(fields));
    EXPECT_EQ(api.drawAnswer().message(), "服务器访问失败!");
    DrawTable table;
    EXPECT_FALSE(api.fetchRecentDraws(50, table));
    EXPECT_EQ(api.lastError(), "获取最新开奖数据失败!服务器访问失败! 错误代码：9999");
}

TEST(ServerApi, DrawTablesOfEveryShape) {
    // A marker to show whether a call touched the table. It survives not only the failures but
    // also the empty table, where the call returns true: success alone does not mean the caller's
    // rows were replaced.
    const DrawTable kept{{"kept"}};
    struct Case {
        const char* fault;
        bool fetched;
        size_t rows;         // 0: the table is left as it was
        size_t answeredRows; // what the answer carried before rows beyond the 50 asked for were dropped
        const char* lastError;
    };
    const Case cases[] = {
        {"draw-rows=2", true, 2, 2, ""},
        {"draw-rows=80", true, 50, 80, ""},
        {"empty-table", true, 0, 0, ""},
        {"no-marks", false, 0, 0, "获取最新开奖数据失败!开奖数据格式错误：找不到数据标记"},
        {"draw-columns=4", false, 0, 0, "获取最新开奖数据失败!开奖数据格式错误：每期应有5项"},
        {"draw-columns=6", false, 0, 0, "获取最新开奖数据失败!开奖数据格式错误：每期应有5项"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ServerProcess server(withFault(c.fault));
        ServerApi api(server.deploy());
        ASSERT_TRUE(api.connect(server.baseUrl() + "/", kAppId));
        DrawTable table = kept;
        EXPECT_EQ(api.fetchRecentDraws(50, table), c.fetched);
        EXPECT_EQ(api.lastError(), c.lastError);
        EXPECT_EQ(api.lastAnsweredRows(), c.answeredRows);
        if (c.rows == 0) {
            EXPECT_EQ(table, kept);
            continue;
        }
        ASSERT_EQ(table.size(), c.rows);
        for (const auto& row : table) {
            EXPECT_EQ(row.size(), 5u);
        }
        std::vector<std::string> fields;
        ASSERT_TRUE(api.fetchNewestDraw(fields));
        EXPECT_EQ(table[0][1], fields[1]); // row 1 is the newest draw
    }
}

// A row whose result is not five ASCII digits, or whose date and sequence are no issue of the
// deployment's timetable, is no draw: the tables leave it out and keep the rows around it.
TEST(ServerApi, ARowThatIsNotADrawIsLeftOut) {
    // The 2019 timetable of the real lottery: 59 draws a day.
    const std::string shortDays = "00:30-03:10/20,07:30-23:50/20";
    // "00:30-03:10/20" gives 9 draws and "07:30-23:50/20" gives 50, both ends counted, so 059 is
    // the last sequence of the day and 060 the first that is no issue.
    struct Case {
        const char* fault;
        std::string timetable; // empty: the standard one
    };
    // Some values have the right length but still fail: "2017-2-4" is eight characters, and
    // "20171340" is eight digits with a month 13.
    const Case cases[] = {
        {"latest-field=4:9<b>&", ""},      {"latest-field=4:1234", ""},       {"latest-field=4:123456", ""},
        {"latest-field=4:１２３４５", ""}, {"latest-field=4:", ""},           {"latest-field=2:121", ""},
        {"latest-field=2:000", ""},        {"latest-field=2:05", ""},         {"latest-field=1:20171340", ""},
        {"latest-field=1:2017-2-4", ""},   {"latest-field=2:060", shortDays},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ServerOptions options = withFault(c.fault);
        options.lotteryTimetable = c.timetable;
        ServerProcess server(options);
        ServerApi api(server.deploy());
        ASSERT_TRUE(api.connect(server.baseUrl() + "/", kAppId));
        // This must be the true newest issue: it proves below that the row left out was the
        // newest, and it supplies the date for the day's table.
        const std::string latestIssue = api.fetchLatestIssue();

        DrawTable recent;
        ASSERT_TRUE(api.fetchRecentDraws(50, recent)) << api.lastError();
        // Rows are counted before the bad one is dropped, and no older draw is brought in to fill
        // its place: 50 answered, 49 kept.
        EXPECT_EQ(api.lastAnsweredRows(), 50u);
        ASSERT_EQ(recent.size(), 49u);
        const draws::DrawRecord newestKept = draws::recordFromRow(recent.front());
        EXPECT_LT(newestKept.issueNumber(), latestIssue);
        EXPECT_EQ(newestKept.result.size(), 5u);

        // The day's table leaves it out too: it begins with the recent rows of that day.
        const std::string latestDate = latestIssue.substr(0, 8);
        std::vector<draws::DrawRecord> recentOfDay;
        // Fifty draws can reach back into the day before, so only rows of the latest date are
        // kept. They may be none if the bad row was that day's first draw.
        for (const auto& row : recent) {
            if (row[0] == latestDate) {
                recentOfDay.push_back(draws::recordFromRow(row));
            }
        }
        DrawTable day;
        ASSERT_TRUE(api.fetchDrawsOfDay(dayOf(latestDate), day)) << api.lastError();
        // The day may hold more draws than the recent rows, so only its beginning is compared;
        // this check also keeps day[i] in range.
        ASSERT_GE(day.size(), recentOfDay.size());
        for (size_t i = 0; i < recentOfDay.size(); ++i) {
            EXPECT_EQ(draws::recordFromRow(day[i]), recentOfDay[i]) << i;
        }
    }
}

TEST(ServerApi, RefusedDrawCallsCarryTheServersReason) {
    ServerProcess server;
    // Everything but the token stays as the server expects, so the connection still succeeds and
    // only the draw call is refused.
    net::DeploySettings wrongToken = server.deploy();
    wrongToken.accessToken = "not-the-token";
    ServerApi api(wrongToken);
    ASSERT_TRUE(api.connect(server.baseUrl() + "/", kAppId));
    DrawTable table;
    EXPECT_FALSE(api.fetchRecentDraws(50, table));
    EXPECT_TRUE(api.lastError().starts_with("获取最新开奖数据失败!")) << api.lastError();
    // Neither success nor the client's own 9999, so the code must have come from the server.
    EXPECT_NE(api.drawAnswer().errorCode(), "0");
    EXPECT_NE(api.drawAnswer().errorCode(), "9999");
    EXPECT_TRUE(api.lastError().ends_with(" 错误代码：" + api.drawAnswer().errorCode()));
}

// The call returns text and no flag, so empty is its only sign of failure; DrawWatcher then goes
// on to ask for the newest draw. Unlike the other calls, its error text carries no code.
TEST(ServerApi, AnUnreachableLatestIssueGivesTheEmptyText) {
    ServerApi api(net::DeploySettings{});
    EXPECT_EQ(api.fetchLatestIssue(), "");
    EXPECT_EQ(api.lastError(), "最新期号获取失败!");
}

} // namespace
