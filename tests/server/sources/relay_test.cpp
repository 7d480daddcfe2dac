// Draws from an upstream: the relay's cadence, the /feed.json route it reads, a server relaying
// another server, and a server relaying a local upstream of the test's own through every fault an
// upstream can have.

#include "draws/draw_file.h"
#include "server/publish/draw_feed.h"
#include "server/sources/relay_cadence.h"
#include "tests/net/raw_http_server.h"
#include "tests/server/support/local_upstream.h"
#include "tests/server/support/programs.h"
#include "tests/server/support/protocol_client.h"
#include "tests/support/server_control.h"
#include "tests/support/wait.h"

#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>

namespace {

using draws::DrawRecord;
using servertest::drawQuery;
using testsupport::ServerProcess;

TEST(RelayCadence, AsksFromTheDueTimeEveryTenSecondsAndBacksOffToAMinute) {
    server::RelayCadence cadence(server::RelayTiming{});
    EXPECT_EQ(cadence.waitMs(std::nullopt, 0), 0) << "nothing stored: ask at once";
    EXPECT_EQ(cadence.waitMs(300'000, 0), 300'000) << "not due: wait for the due time";
    cadence.asked(false, 1'000);
    EXPECT_EQ(cadence.waitMs(299'000, 1'000), 299'000);
    EXPECT_EQ(cadence.waitMs(-5'000, 1'000), 10'000) << "overdue: every 10 s";
    EXPECT_EQ(cadence.waitMs(-9'000, 5'000), 6'000);

    int64_t now = 11'000;
    for (const int64_t backOff : {20'000, 40'000, 60'000, 60'000}) {
        cadence.asked(true, now);
        EXPECT_EQ(cadence.waitMs(-1, now), backOff);
        EXPECT_EQ(cadence.waitMs(std::nullopt, now), backOff);
        now += backOff;
    }
    cadence.asked(false, now);
    EXPECT_EQ(cadence.waitMs(-1, now), 10'000) << "the upstream answers again";
    EXPECT_EQ(cadence.waitMs(600'000, now), 600'000) << "the issue came: wait for the next one";
}

TEST(FeedQuery, ReadsRowsAndDate) {
    struct Case {
        server::HttpFields query;
        bool ok;
        std::optional<int> rows;
        std::optional<std::string> date;
    };
    const std::vector<Case> cases = {
        {{}, true, std::nullopt, std::nullopt},
        {{{"rows", "3"}}, true, 3, std::nullopt},
        {{{"rows", "5000"}}, true, 2000, std::nullopt},
        {{{"date", "2019-7-9"}, {"rows", "10"}}, true, 10, "20190709"},
        {{{"rows", "0"}}, false, std::nullopt, std::nullopt},
        {{{"rows", "-1"}}, false, std::nullopt, std::nullopt},
        {{{"rows", "ten"}}, false, std::nullopt, std::nullopt},
        {{{"date", "2019-02-30"}}, false, std::nullopt, std::nullopt},
        {{{"date", "20190709"}}, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        server::HttpRequest request;
        request.query = c.query;
        const server::FeedQuery query = server::readFeedQuery(request);
        EXPECT_EQ(query.ok, c.ok) << testing::PrintToString(c.query);
        if (c.ok) {
            EXPECT_EQ(query.rows, c.rows) << testing::PrintToString(c.query);
            EXPECT_EQ(query.compactDate, c.date) << testing::PrintToString(c.query);
        }
    }
}

std::string dashedDate(const std::string& compactDate) {
    return compactDate.substr(0, 4) + "-" + compactDate.substr(4, 2) + "-" + compactDate.substr(6, 2);
}

// The feed's draws read back by the draw-file reader (which keeps given times and seedBases).
std::vector<DrawRecord> feedDraws(const ServerProcess& server, const std::string& query) {
    const auto answer = servertest::getRaw(server.port(), "/feed.json" + query);
    EXPECT_EQ(answer.status, 200) << query;
    const draws::DrawFileRead read = draws::readDrawFile(answer.body, 120);
    EXPECT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.form, draws::DrawFileForm::FeedJson);
    return read.draws;
}

TEST(FeedRoute, ServesTheStoredDrawsNewestFirst) {
    ServerProcess server(testsupport::quietServer());
    const std::vector<DrawRecord> newest = testsupport::newestDraws(server, 500);
    ASSERT_GT(newest.size(), 200u);

    const auto firstOf = [&](size_t count) {
        return std::vector<DrawRecord>(newest.begin(), newest.begin() + count);
    };
    EXPECT_EQ(feedDraws(server, ""), firstOf(server::kDefaultFeedRows));
    EXPECT_EQ(feedDraws(server, "?rows=3"), firstOf(3));
    EXPECT_EQ(feedDraws(server, "?rows=99999"), newest);

    const std::string today = newest.front().date;
    std::vector<DrawRecord> ofToday;
    std::copy_if(newest.begin(), newest.end(), std::back_inserter(ofToday),
                 [&](const DrawRecord& draw) { return draw.date == today; });
    EXPECT_EQ(feedDraws(server, "?date=" + dashedDate(today)), ofToday);
    EXPECT_EQ(feedDraws(server, "?date=" + dashedDate(today) + "&rows=2"), firstOf(2));
    EXPECT_TRUE(feedDraws(server, "?date=2001-01-01").empty());

    for (const char* bad : {"?rows=0", "?rows=x", "?date=2019-02-30"}) {
        EXPECT_EQ(servertest::getRaw(server.port(), std::string("/feed.json") + bad).status, 400) << bad;
    }
}

bool sameNewest(const ServerProcess& a, const ServerProcess& b, int count) {
    const auto newest = testsupport::newestDraws(a, count);
    return !newest.empty() && newest == testsupport::newestDraws(b, count);
}

// The primary makes up its draws: the second takes them only when told to, and keeps them made up.
TEST(Relay, ASecondServerRelayingTheFirstsFeedAnswersWithTheSameDrawsAndSeedBases) {
    ServerProcess primary(testsupport::quietServer());
    ServerProcess second(testsupport::ServerOptions{
        {"--source", primary.baseUrl() + "/feed.json?rows=2000", "--test-control", "--accept-generated"}});
    // Nothing stored: the relay asks at once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sameNewest(primary, second, 2000); }));

    const std::string latest = testsupport::newestDraws(primary, 1).front().date;
    EXPECT_EQ(drawQuery(second, {"recent", "500"}), drawQuery(primary, {"recent", "500"}));
    const std::string day = drawQuery(second, {"day", dashedDate(latest)});
    EXPECT_EQ(day, drawQuery(primary, {"day", dashedDate(latest)}));
    EXPECT_FALSE(day.empty());

    ASSERT_TRUE(testsupport::drawNow(primary));
    ASSERT_TRUE(testsupport::drawNow(primary));
    const auto ask = testsupport::askRelay(second);
    EXPECT_TRUE(ask.outcome == "added" || ask.outcome == "nothing-new") << ask.outcome;
    EXPECT_TRUE(sameNewest(primary, second, 3));
    EXPECT_EQ(servertest::getRaw(second.port(), "/newphase").body,
              servertest::getRaw(primary.port(), "/newphase").body);
    const auto feed = nlohmann::json::parse(servertest::getRaw(second.port(), "/feed.json?rows=1").body);
    EXPECT_EQ(feed["data"][0]["origin"], "generated");
}

using servertest::LocalUpstream;

// Draws of 2019-07-09 on the standard timetable, long due: the relay keeps asking for the next.
std::string issueOf(int sequence) {
    return "20190709" + std::string(sequence < 10 ? "00" : "0") + std::to_string(sequence);
}

std::vector<servertest::FeedRowText> rowsOf(const std::vector<std::pair<int, std::string>>& draws) {
    std::vector<servertest::FeedRowText> rows;
    for (const auto& [sequence, result] : draws) {
        rows.push_back({issueOf(sequence), result, ""});
    }
    return rows;
}

// A feed of the draws (sequence and result, newest first) as public feeds write them.
std::string feedText(const std::vector<std::pair<int, std::string>>& draws, size_t padBytes = 0) {
    return servertest::feedText(rowsOf(draws), padBytes);
}

std::string feedAnswer(const std::vector<std::pair<int, std::string>>& draws) {
    return servertest::feedAnswer(rowsOf(draws));
}

std::vector<std::string> storedIssues(const ServerProcess& server) {
    std::vector<std::string> issues;
    for (const auto& draw : testsupport::newestDraws(server, 100)) {
        issues.push_back(draw.issueNumber());
    }
    return issues;
}

class LocalUpstreamRelay : public testing::Test {
protected:
    // Asks every 50 ms while due, backs off to 200 ms, gives up on an answer after 300 ms (the upstream
    // that holds its answer costs the test that long).
    LocalUpstreamRelay()
        : relay(testsupport::ServerOptions{
              {"--source", upstream.url(), "--test-control", "--relay-timing", "50,200,300"}}) {}

    bool storedAre(const std::vector<int>& sequencesNewestFirst) const {
        std::vector<std::string> expected;
        for (const int sequence : sequencesNewestFirst) {
            expected.push_back(issueOf(sequence));
        }
        return storedIssues(relay) == expected;
    }

    LocalUpstream upstream;
    ServerProcess relay;
};

TEST_F(LocalUpstreamRelay, NewDrawsArriveEarlierMissingOnesToo) {
    upstream.answerWith(feedAnswer({{4, "44444"}, {2, "22222"}, {1, "01234"}}));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return storedAre({4, 2, 1});
    })) << testing::PrintToString(storedIssues(relay));
    const DrawRecord first = testsupport::newestDraws(relay, 3).back();
    EXPECT_EQ(first.result, "01234");
    EXPECT_EQ(first.time, "2019-07-09 00:05:00") << "no time given: the timetable's";
    EXPECT_EQ(first.seedBase, draws::derivedSeedBase(issueOf(1))) << "no seedBase given: the derived one";
    EXPECT_EQ(servertest::getRaw(relay.port(), "/newphase").body, issueOf(4));

    upstream.answerWith(feedAnswer({{6, "66666"}, {5, "55555"}, {4, "44444"}, {3, "33333"}}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedAre({6, 5, 4, 3, 2, 1}); }));
    EXPECT_EQ(servertest::getRaw(relay.port(), "/newphase").body, issueOf(6));
}

TEST_F(LocalUpstreamRelay, NoUpstreamFaultChangesWhatIsStoredAndTheServerAnswersMeanwhile) {
    upstream.answerWith(feedAnswer({{2, "22222"}, {1, "11111"}}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedAre({2, 1}); }));
    const std::vector<DrawRecord> before = testsupport::newestDraws(relay, 100);

    const std::string json = "application/json";
    struct Fault {
        const char* name;
        std::optional<std::string> answer;
        const char* outcome;
    };
    const std::vector<Fault> faults = {
        {"outage", std::string(), "no-answer"},
        {"time-out", std::nullopt, "timeout"},
        {"garbage", nettest::RawHttpServer::response(200, "<html>系统维护中</html>", "text/html"),
         "not-json"},
        {"cut short", nettest::RawHttpServer::response(200, R"({"data":[{"expect":"2019070900)", json),
         "not-json"},
        // Over 1 MiB, sent without a length: the relay stops reading at the limit.
        {"over-long",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" +
             feedText({{3, "33333"}}, size_t{1} << 20),
         "too-large"},
        {"bad row",
         nettest::RawHttpServer::response(200, R"({"data":[{"expect":"20190709003","opencode":"3,3,3"}]})",
                                          json),
         "rows-refused"},
        {"not the feed form", nettest::RawHttpServer::response(200, "[1,2,3]", json), "not-feed"},
        // A draw cannot be known before its issue is due: stored, a wrong date would stay the newest.
        {"a date to come",
         nettest::RawHttpServer::response(
             200, R"({"data":[{"expect":"20990709003","opencode":"3,3,3,3,3"}]})", json),
         "rows-refused"},
        {"contradiction", feedAnswer({{2, "22222"}, {1, "99999"}}), "rows-refused"},
        {"error status", nettest::RawHttpServer::response(503, feedText({{3, "33333"}}), json), "status"},
        // Only the same scheme, host and port: a redirect must not turn the source into another one.
        {"redirect elsewhere",
         "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.2:" + std::to_string(upstream.port()) +
             "/feed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
         "redirect"},
    };
    for (const Fault& fault : faults) {
        upstream.answerWith(fault.answer);
        auto ask = std::async(std::launch::async, [&] { return testsupport::askRelay(relay); });
        // While the relay waits on its upstream, the clients are answered from what is stored.
        EXPECT_EQ(servertest::getRaw(relay.port(), "/newphase").body, issueOf(2)) << fault.name;
        EXPECT_EQ(testsupport::newestDraws(relay, 100), before) << fault.name;
        EXPECT_EQ(ask.get().outcome, fault.outcome) << fault.name;
        EXPECT_EQ(testsupport::newestDraws(relay, 100), before) << fault.name;
    }

    // The upstream mends: the relay, backing off meanwhile, takes the draw by itself.
    upstream.answerWith(feedAnswer({{3, "33333"}, {2, "22222"}}));
    EXPECT_TRUE(testsupport::waitUntil([&] { return storedAre({3, 2, 1}); }));
}

TEST_F(LocalUpstreamRelay, ARestartResumesWhereItWas) {
    upstream.answerWith(feedAnswer({{2, "22222"}, {1, "11111"}}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedAre({2, 1}); }));
    upstream.answerWith(std::string()); // down while the relay restarts

    relay.restart();
    EXPECT_TRUE(storedAre({2, 1}));
    EXPECT_EQ(servertest::getRaw(relay.port(), "/newphase").body, issueOf(2));
    upstream.answerWith(feedAnswer({{4, "44444"}, {3, "33333"}}));
    EXPECT_TRUE(testsupport::waitUntil([&] { return storedAre({4, 3, 2, 1}); }));
}

} // namespace
