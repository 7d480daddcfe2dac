// What the operator sees of the draws: the lottery's and the relay's figures as a scrape of
// --metrics-listen reads them (in a form promtool accepts, whatever other families the server has),
// the one warning of a late draw, and a due draw that waits for another process's write without
// failing or holding up an answer.

#include "tests/server/support/local_upstream.h"
#include "tests/server/support/minute_calendar.h"
#include "tests/server/support/protocol_client.h"
#include "tests/server/support/scrape.h"
#include "tests/support/server_control.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using namespace std::chrono_literals;
using servertest::FeedRowText;
using servertest::freeLoopbackPort;
using servertest::seriesValue;

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(DrawFigures, LatenessRisesWhileADueDrawIsMissingIsWarnedOfOnceAndFallsToNothingWhenItComes) {
    const servertest::MinuteCalendar calendar;
    const auto issue = [&](int offset) { return calendar.issue(offset); };

    servertest::LocalUpstream upstream;
    upstream.answerWith(servertest::feedAnswer({{issue(-1), "11111", ""}, {issue(-2), "99999", ""}}));
    const int metricsPort = freeLoopbackPort();
    testsupport::ServerOptions options{{"--source", upstream.url(), "--test-control", "--relay-timing",
                                        "50,200,1000", "--late-after", "1", "--metrics-listen",
                                        "127.0.0.1:" + std::to_string(metricsPort)}};
    options.lotteryTimetable = calendar.timetable();
    testsupport::ServerProcess relay(options);
    const auto scrape = [&] { return servertest::getRaw(metricsPort, "/metrics").body; };
    const auto late = [&] { return seriesValue(scrape(), "lottery_draw_late_seconds"); };

    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return servertest::getRaw(relay.port(), "/newphase").body == issue(-1); }));
    const double lateAtFirst = late();
    ASSERT_TRUE(testsupport::waitUntil([&] { return late() >= lateAtFirst + 2; }, 30s))
        << "the latest due draw is missing: " << scrape();
    // Later than --late-after now: warned of at the server's next tick, within half a second.
    const std::string warning = "第 " + issue(0) + " 期已过开奖时间";
    EXPECT_TRUE(testsupport::waitUntil([&] { return occurrences(relay.errorOutput(), warning) == 1; }))
        << relay.errorOutput();

    // The draw comes, and the next one two minutes early at most: nothing is late.
    upstream.answerWith(servertest::feedAnswer({{issue(1), "33333", ""},
                                                {issue(0), "22222", ""},
                                                {issue(-1), "11111", ""},
                                                {issue(-2), "00000", ""}}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return late() == 0; })) << scrape();
    EXPECT_EQ(occurrences(relay.errorOutput(), warning), 1u);

    const std::string text = scrape();
    EXPECT_EQ(seriesValue(text, "lottery_draws_admitted_total{origin=\"relayed\"}"), 4) << text;
    EXPECT_EQ(seriesValue(text, "lottery_draws_admitted_total{origin=\"generated\"}"), 0);
    EXPECT_EQ(seriesValue(text, "lottery_rows_refused_total{cause=\"contradiction\"}"), 1)
        << "counted once while the source sends it";
    EXPECT_EQ(seriesValue(text, "lottery_disputes_open"), 1);
    EXPECT_EQ(seriesValue(text, "lottery_newest_draw_issue"), std::stod(issue(1)));
    EXPECT_GE(seriesValue(text, "lottery_newest_draw_age_seconds"), 0);
    EXPECT_GE(seriesValue(text, "lottery_relay_fetches_total{source=\"1\",outcome=\"added\"}"), 2);
    EXPECT_GE(seriesValue(text, "lottery_relay_fetches_total{source=\"1\",outcome=\"nothing-new\"}"), 1);
    EXPECT_EQ(seriesValue(text, "lottery_relay_fetches_total{source=\"1\",outcome=\"timeout\"}"), 0);

    EXPECT_EQ(servertest::promtoolComplaint(text), "");
}

// Another process holds the database longer than a write waits (as a long import does): the draws that
// fall due meanwhile wait and come afterwards, and every answer meanwhile comes at once from what is there.
TEST(DueDraws, WaitForAnotherProcesssWriteWithoutFailingOrHoldingUpAnAnswer) {
    testsupport::ServerProcess server(testsupport::ServerOptions{{"--interval", "1"}});
    sqlite3* importer = nullptr;
    ASSERT_EQ(sqlite3_open(server.databasePath().c_str(), &importer), SQLITE_OK);
    sqlite3_busy_timeout(importer, 5000);
    ASSERT_EQ(sqlite3_exec(importer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string held = servertest::getRaw(server.port(), "/newphase").body;

    // Longer than the server's own wait for the database (5 s), answers asked all along.
    constexpr auto kHold = 6500ms;
    constexpr auto kAtOnce = 4s; // an answer that waited for the database would take 5 s or more
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration slowest{};
    int answers = 0;
    while (std::chrono::steady_clock::now() - start < kHold) {
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(servertest::getRaw(server.port(), "/newphase").body, held);
        EXPECT_EQ(servertest::getRaw(server.port(), "/feed.json?rows=5").status, 200);
        EXPECT_EQ(servertest::getRaw(server.port(), "/panel.json").status, 200);
        slowest = std::max(slowest, std::chrono::steady_clock::now() - before);
        ++answers;
    }
    ASSERT_EQ(sqlite3_exec(importer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(importer);
    EXPECT_LT(slowest, kAtOnce) << answers << " answers";

    // The draws that fell due while the database was held are made now, none lost.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return std::stoll(servertest::getRaw(server.port(), "/newphase").body) >= std::stoll(held) + 6;
    }));
}

// The same for a relay whose answer waits for the held database: its disputes and figures are read
// from what the last answer left, without waiting behind the one being stored.
TEST(DueDraws, ARelaysDisputesAndFiguresAnswerWhileItsAnswerWaitsForTheDatabase) {
    const servertest::MinuteCalendar calendar;
    const auto issue = [&](int offset) { return calendar.issue(offset); };
    servertest::LocalUpstream upstream;
    upstream.answerWith(servertest::feedAnswer({{issue(-2), "22222", ""}}));
    const int metricsPort = freeLoopbackPort();
    testsupport::ServerOptions options{{"--source", upstream.url(), "--test-control", "--relay-timing",
                                        "50,200,1000", "--metrics-listen",
                                        "127.0.0.1:" + std::to_string(metricsPort)}};
    options.lotteryTimetable = calendar.timetable();
    testsupport::ServerProcess relay(options);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return servertest::getRaw(relay.port(), "/newphase").body == issue(-2); }));

    sqlite3* importer = nullptr;
    ASSERT_EQ(sqlite3_open(relay.databasePath().c_str(), &importer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(importer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    upstream.answerWith(servertest::feedAnswer({{issue(-1), "11111", ""}, {issue(-2), "22222", ""}}));
    constexpr auto kHold = 6500ms;
    constexpr auto kAtOnce = 4s;
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration slowest{};
    while (std::chrono::steady_clock::now() - start < kHold) {
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(servertest::getRaw(relay.port(), "/disputes.json").status, 200);
        EXPECT_EQ(servertest::getRaw(metricsPort, "/metrics").status, 200);
        slowest = std::max(slowest, std::chrono::steady_clock::now() - before);
    }
    ASSERT_EQ(sqlite3_exec(importer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(importer);
    EXPECT_LT(slowest, kAtOnce);
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return servertest::getRaw(relay.port(), "/newphase").body == issue(-1); }));
}

} // namespace
