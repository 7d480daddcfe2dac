// A relay's clocks against local upstreams that send a Date: a result given before its draw is never
// forgotten (answers that leave it out, a restart), and a wrong clock of the relay's own is noticed, not
// trusted. The relay's clock is moved with libfaketime (moved_clock.h), a timetable of a draw a minute.

#include "clock/clock.h"
#include "tests/server/support/local_upstream.h"
#include "tests/server/support/minute_calendar.h"
#include "tests/server/support/moved_clock.h"
#include "tests/server/support/protocol_client.h"
#include "tests/server/support/scrape.h"
#include "tests/support/server_control.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

using servertest::datedFeedAnswer;
using servertest::getRaw;
using testsupport::ServerProcess;

int64_t now() {
    return clocks::systemClock().unixSeconds();
}

class RelayClock : public testing::Test {
protected:
    std::unique_ptr<ServerProcess> relayWith(std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"--source", upstream.url(), "--test-control", "--relay-timing",
                                              "50,200,1000"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        testsupport::ServerOptions options{arguments};
        options.lotteryTimetable = calendar.timetable();
        options.environment = clock.environment();
        return std::make_unique<ServerProcess>(options);
    }
    bool stores(const ServerProcess& relay, const std::string& issue) const {
        const auto feed = nlohmann::json::parse(getRaw(relay.port(), "/feed.json?rows=100").body);
        for (const auto& row : feed["data"]) {
            if (row["expect"] == issue) {
                return true;
            }
        }
        return false;
    }
    static nlohmann::json disputes(const ServerProcess& relay) {
        return nlohmann::json::parse(getRaw(relay.port(), "/disputes.json").body)["disputes"];
    }

    const servertest::MinuteCalendar calendar;
    servertest::LocalUpstream upstream;
    servertest::MovedClock clock; // the relay's
};

TEST_F(RelayClock, AResultGivenBeforeItsDrawStaysRefusedAcrossAnswersThatLeaveItOutAndARestart) {
    const std::string early = calendar.issue(5); // due in five minutes
    const std::string due = calendar.issue(0);
    upstream.answerWith(datedFeedAnswer({{early, "55555", ""}, {due, "00000", ""}}, now()));
    auto relay = relayWith();
    ASSERT_TRUE(testsupport::waitUntil([&] { return stores(*relay, due); }));
    ASSERT_EQ(disputes(*relay).size(), 1u) << disputes(*relay).dump();
    const auto listed = disputes(*relay)[0];
    EXPECT_EQ(listed["issue"], early);
    EXPECT_TRUE(listed["stored"].is_null());
    ASSERT_EQ(listed["early"].size(), 1u);
    EXPECT_EQ(listed["early"][0]["result"], "55555");
    EXPECT_EQ(listed["early"][0]["sources"][0], upstream.url());
    const std::string firstSeen = listed["early"][0]["firstseen"];
    EXPECT_EQ(listed["firstseen"], firstSeen);

    upstream.answerWith(datedFeedAnswer({{due, "00000", ""}}, now())); // leaves it out
    EXPECT_EQ(testsupport::askRelay(*relay).outcome, "nothing-new");
    relay->restart();

    // Its time comes, by the relay's clock and the upstream's alike, and the upstream gives it again.
    const int64_t itsTime = calendar.dueUnix(5) + 1;
    clock.setTo(itsTime);
    upstream.answerWith(datedFeedAnswer({{early, "55555", ""}, {due, "00000", ""}}, itsTime));
    EXPECT_EQ(testsupport::askRelay(*relay).outcome, "rows-refused");
    EXPECT_FALSE(stores(*relay, early));
    ASSERT_EQ(disputes(*relay).size(), 1u);
    EXPECT_EQ(disputes(*relay)[0]["early"][0]["firstseen"], firstSeen);
}

TEST_F(RelayClock, ASlowClockIsNoticedAndOnceRightTakesTheHonestRowsItRefused) {
    const int metricsPort = servertest::freeLoopbackPort();
    clock.set(-300); // five minutes slow
    upstream.answerWith(
        datedFeedAnswer({{calendar.issue(0), "00000", ""}, {calendar.issue(-1), "11111", ""}}, now()));
    auto relay = relayWith({"--metrics-listen", "127.0.0.1:" + std::to_string(metricsPort)});

    // Both rows are due by the upstream's Date, not by the relay's clock: refused, by the earlier clock.
    EXPECT_EQ(testsupport::askRelay(*relay).outcome, "rows-refused");
    EXPECT_EQ(testsupport::askRelay(*relay).outcome, "rows-refused");
    EXPECT_FALSE(stores(*relay, calendar.issue(-1)));
    const std::string warning = "其应答的 Date 比本机时钟快 ";
    const std::string log = relay->errorOutput();
    EXPECT_NE(log.find(warning), std::string::npos) << log;
    EXPECT_EQ(log.find(warning), log.rfind(warning)) << "once for the source: " << log;
    const double offset = servertest::seriesValue(getRaw(metricsPort, "/metrics").body,
                                                  "lottery_source_clock_offset_seconds{source=\"1\"}");
    EXPECT_GE(offset, 290);
    EXPECT_LE(offset, 300);
    EXPECT_NE(getRaw(relay->port(), "/healthz").body.find("的时钟比本机快"), std::string::npos);
    EXPECT_TRUE(disputes(*relay).empty()) << "the upstream spoke in time by its own clock";

    clock.set(0);
    upstream.answerWith(
        datedFeedAnswer({{calendar.issue(0), "00000", ""}, {calendar.issue(-1), "11111", ""}}, now()));
    EXPECT_TRUE(testsupport::waitUntil([&] { return stores(*relay, calendar.issue(0)); }));
    EXPECT_TRUE(stores(*relay, calendar.issue(-1)));
    EXPECT_EQ(getRaw(relay->port(), "/healthz").body.find("的时钟"), std::string::npos);
}

} // namespace
