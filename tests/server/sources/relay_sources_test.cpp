// What a relay trusts, against local upstreams on the loopback and a timetable of one draw a minute:
// rows published before their draw, a contradicting row among good ones, several sources that agree,
// disagree or are down, and made-up rows.

#include "tests/server/support/local_upstream.h"
#include "tests/server/support/minute_calendar.h"
#include "tests/server/support/protocol_client.h"
#include "tests/support/server_control.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

using servertest::feedAnswer;
using servertest::FeedRowText;
using servertest::LocalUpstream;
using servertest::MinuteCalendar;
using testsupport::ServerProcess;

class RelaySources : public testing::Test {
protected:
    // A relay of the upstreams that asks every 50 ms while a due draw is missing.
    std::unique_ptr<ServerProcess> relayOf(const std::vector<const LocalUpstream*>& upstreams,
                                           std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"--test-control", "--relay-timing", "50,200,1000"};
        for (const LocalUpstream* upstream : upstreams) {
            arguments.insert(arguments.end(), {"--source", upstream->url()});
        }
        arguments.insert(arguments.end(), more.begin(), more.end());
        testsupport::ServerOptions options{arguments};
        options.lotteryTimetable = calendar.timetable();
        return std::make_unique<ServerProcess>(options);
    }

    static nlohmann::json feed(const ServerProcess& server) {
        return nlohmann::json::parse(servertest::getRaw(server.port(), "/feed.json?rows=100").body);
    }
    // Issue -> result of what the relay stores, from its feed.
    static std::map<std::string, std::string> stored(const ServerProcess& server) {
        std::map<std::string, std::string> results;
        const nlohmann::json answer = feed(server);
        for (const auto& row : answer["data"]) {
            auto result = row["opencode"].get<std::string>();
            std::erase(result, ',');
            results[row["expect"].get<std::string>()] = result;
        }
        return results;
    }
    static nlohmann::json disputes(const ServerProcess& server) {
        return nlohmann::json::parse(servertest::getRaw(server.port(), "/disputes.json").body)["disputes"];
    }
    static std::string newphase(const ServerProcess& server) {
        return servertest::getRaw(server.port(), "/newphase").body;
    }
    // Whether the panel's heading says the draws are made up.
    static bool headingSaysMadeUp(const ServerProcess& server) {
        const auto state = nlohmann::json::parse(servertest::getRaw(server.port(), "/panel.json").body);
        return state["draw"].get<std::string>().find("模拟开奖 · 非真实结果") != std::string::npos;
    }

    MinuteCalendar calendar;
};

TEST_F(RelaySources, RowsDueTomorrowAreRefusedAndHonestAnswersThatFollowAreTaken) {
    LocalUpstream upstream;
    std::vector<FeedRowText> rows;
    for (int sequence = 23; sequence >= 1; --sequence) {
        rows.push_back({calendar.tomorrow(sequence), "99999", ""});
    }
    const std::vector<FeedRowText> honest = {
        {calendar.due(1), "11111", ""}, {calendar.due(2), "22222", ""}, {calendar.due(3), "33333", ""}};
    rows.insert(rows.end(), honest.begin(), honest.end());
    upstream.answerWith(feedAnswer(rows));
    const auto relay = relayOf({&upstream});
    const std::map<std::string, std::string> onlyHonest = {
        {calendar.due(1), "11111"}, {calendar.due(2), "22222"}, {calendar.due(3), "33333"}};
    ASSERT_TRUE(testsupport::waitUntil([&] { return stored(*relay) == onlyHonest; })) << feed(*relay).dump();
    // The feed reads the store, the latest issue the state published just after it.
    EXPECT_TRUE(testsupport::waitUntil([&] { return newphase(*relay) == calendar.due(1); }))
        << newphase(*relay);

    // The latest due draw appears upstream: taken at the next ask, tomorrow's rows still refused.
    rows.insert(rows.begin() + 23, {calendar.due(0), "00000", ""});
    upstream.answerWith(feedAnswer(rows));
    ASSERT_TRUE(testsupport::waitUntil([&] { return stored(*relay).contains(calendar.due(0)); }));
    EXPECT_EQ(stored(*relay).size(), 4u) << feed(*relay).dump();
    EXPECT_TRUE(testsupport::waitUntil([&] { return newphase(*relay) == calendar.due(0); }))
        << newphase(*relay);
    EXPECT_FALSE(headingSaysMadeUp(*relay));
}

TEST_F(RelaySources, AContradictingRowIsListedAndTheGoodRowsAroundItKeepComing) {
    LocalUpstream upstream;
    upstream.answerWith(feedAnswer({{calendar.due(3), "33333", ""}, {calendar.due(4), "44444", ""}}));
    const auto relay = relayOf({&upstream});
    ASSERT_TRUE(testsupport::waitUntil([&] { return stored(*relay).size() == 2; }));

    std::vector<FeedRowText> rows = {
        {calendar.due(2), "22222", ""}, {calendar.due(3), "33333", ""}, {calendar.due(4), "00000", ""}};
    upstream.answerWith(feedAnswer(rows));
    ASSERT_TRUE(testsupport::waitUntil([&] { return stored(*relay).contains(calendar.due(2)); }));
    EXPECT_EQ(stored(*relay)[calendar.due(4)], "44444") << "a stored result is never overwritten";
    ASSERT_TRUE(testsupport::waitUntil([&] { return disputes(*relay).size() == 1; }));
    const auto dispute = disputes(*relay)[0];
    EXPECT_EQ(dispute["issue"], calendar.due(4));
    EXPECT_EQ(dispute["stored"], "44444");
    EXPECT_EQ(dispute["results"][0]["result"], "00000");
    EXPECT_EQ(dispute["results"][0]["sources"][0], upstream.url());
    EXPECT_FALSE(dispute["firstseen"].get<std::string>().empty());

    rows.insert(rows.begin(), {calendar.due(1), "11111", ""});
    upstream.answerWith(feedAnswer(rows));
    EXPECT_TRUE(testsupport::waitUntil([&] { return stored(*relay).contains(calendar.due(1)); }));
}

TEST_F(RelaySources, SeveralSourcesAdmitWhatTwoAgreeOnHoldWhatTheyDisputeAndOneDownHoldsNothingBack) {
    LocalUpstream first;
    LocalUpstream second;
    LocalUpstream third; // down: closes every connection
    first.answerWith(feedAnswer({{calendar.due(2), "22222", ""}}));
    second.answerWith(feedAnswer({{calendar.due(2), "22222", ""}}));
    const auto relay = relayOf({&first, &second, &third});
    ASSERT_TRUE(testsupport::waitUntil([&] { return stored(*relay).contains(calendar.due(2)); }))
        << "two agree, the third is down";
    EXPECT_EQ(feed(*relay)["data"][0]["origin"], "relayed");

    first.answerWith(feedAnswer({{calendar.due(1), "11111", ""}, {calendar.due(2), "22222", ""}}));
    second.answerWith(feedAnswer({{calendar.due(1), "99999", ""}, {calendar.due(2), "22222", ""}}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return disputes(*relay).size() == 1; }));
    EXPECT_EQ(disputes(*relay)[0]["issue"], calendar.due(1));
    EXPECT_TRUE(disputes(*relay)[0]["stored"].is_null());
    EXPECT_EQ(disputes(*relay)[0]["results"].size(), 2u);
    EXPECT_FALSE(stored(*relay).contains(calendar.due(1))) << "held while they disagree";

    third.answerWith(feedAnswer({{calendar.due(1), "11111", ""}}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return stored(*relay).contains(calendar.due(1)); }));
    EXPECT_EQ(stored(*relay)[calendar.due(1)], "11111");
    ASSERT_EQ(disputes(*relay).size(), 1u) << "the second still says otherwise";
    EXPECT_EQ(disputes(*relay)[0]["stored"], "11111");
}

TEST_F(RelaySources, MadeUpRowsAreRefusedUnlessTheRelayIsToldToTakeThem) {
    LocalUpstream upstream;
    upstream.answerWith(
        feedAnswer({{calendar.due(1), "11111", "generated"}, {calendar.due(2), "22222", "generated"}}));
    const auto relay = relayOf({&upstream});
    const auto ask = testsupport::askRelay(*relay);
    EXPECT_EQ(ask.outcome, "rows-refused");
    EXPECT_TRUE(stored(*relay).empty());

    const auto taking = relayOf({&upstream}, {"--accept-generated"});
    ASSERT_TRUE(testsupport::waitUntil([&] { return stored(*taking).size() == 2; }));
    const nlohmann::json answer = feed(*taking);
    for (const auto& row : answer["data"]) {
        EXPECT_EQ(row["origin"], "generated");
    }
    EXPECT_TRUE(headingSaysMadeUp(*taking));
}

// What an upstream sends reaches the log escaped: no control character can forge a line, drive the
// terminal, or (a NUL) cut the message short.
TEST_F(RelaySources, ControlCharactersFromAnUpstreamAreEscapedInTheLog) {
    LocalUpstream upstream;
    upstream.answerWith(nettest::RawHttpServer::response(
        200, R"({"data":[{"expect":"2019\u001b[31m\u0000\nforged","opencode":"1,1,1,1,1"}]})",
        "application/json"));
    const auto relay = relayOf({&upstream});
    EXPECT_EQ(testsupport::askRelay(*relay).outcome, "rows-refused");
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return relay->errorOutput().find("forged") != std::string::npos; }));
    const std::string log = relay->errorOutput();
    EXPECT_NE(log.find("2019\\x1B[31m\\x00\\x0Aforged"), std::string::npos) << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    EXPECT_EQ(log.find("\nforged"), std::string::npos);
}

} // namespace
