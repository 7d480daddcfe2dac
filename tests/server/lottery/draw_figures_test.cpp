// What the operator sees of the draws: the lottery's and the relay's figures as a scrape of
// --metrics-listen reads them (in a form promtool accepts, whatever other families the server has),
// the one warning of a late draw, and a due draw that waits for another process's write without
// failing or holding up an answer.

#include "tests/server/support/local_upstream.h"
#include "tests/server/support/minute_calendar.h"
#include "tests/server/support/moved_clock.h"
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
                                        "50,200,1000", "--tick", "20", "--late-after", "1",
                                        "--metrics-listen", "127.0.0.1:" + std::to_string(metricsPort)}};
    options.lotteryTimetable = calendar.timetable();
    // The relay's clock ten seconds after the latest due draw's time, for as long as the test lasts.
    servertest::MovedClock clock;
    clock.setTo(calendar.dueUnix(0) + 10);
    options.environment = clock.environment();
    testsupport::ServerProcess relay(options);
    const auto scrape = [&] { return servertest::getRaw(metricsPort, "/metrics").body; };
    const auto late = [&] { return seriesValue(scrape(), "lottery_draw_late_seconds"); };

    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return servertest::getRaw(relay.port(), "/newphase").body == issue(-1); }));
    const double lateAtFirst = late();
    clock.setTo(calendar.dueUnix(0) + 30); // twenty seconds pass for the relay
    ASSERT_TRUE(testsupport::waitUntil([&] { return late() > lateAtFirst + 10; }))
        << "the latest due draw is missing: " << scrape();
    // Later than --late-after now: warned of at the server's next tick.
    const std::string warning = "第 " + issue(0) + " 期已过开奖时间";
    EXPECT_TRUE(testsupport::waitUntil([&] { return occurrences(relay.errorOutput(), warning) == 1; }))
        << relay.errorOutput();
    // Meanwhile the relay asks again and again, and hears nothing new.
    const std::string nothingNew = "lottery_relay_fetches_total{source=\"1\",outcome=\"nothing-new\"}";
    EXPECT_TRUE(testsupport::waitUntil([&] { return seriesValue(scrape(), nothingNew) >= 1; })) << scrape();

    // The draw comes, and the next one thirty seconds early (taken: two minutes early at most, but out
    // of sight until its time): nothing is late.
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
    EXPECT_EQ(seriesValue(text, "lottery_newest_draw_issue"), std::stod(issue(0)));
    EXPECT_GE(seriesValue(text, "lottery_newest_draw_age_seconds"), 0);
    EXPECT_GE(seriesValue(text, "lottery_relay_fetches_total{source=\"1\",outcome=\"added\"}"), 2);
    EXPECT_EQ(seriesValue(text, "lottery_relay_fetches_total{source=\"1\",outcome=\"timeout\"}"), 0);

    EXPECT_EQ(servertest::promtoolComplaint(text), "");

    clock.setTo(calendar.dueUnix(1));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return seriesValue(scrape(), "lottery_newest_draw_issue") == std::stod(issue(1)); }));
}

// How long the servers below wait for another process's write (--store-wait), and how soon every
// answer comes meanwhile: one that waited behind the write would take nearly the whole wait.
constexpr auto kStoreWait = 300ms;
constexpr auto kAtOnce = 200ms;

// Holds the database as another process's long write does (BEGIN IMMEDIATE) until released.
class HeldDatabase {
public:
    explicit HeldDatabase(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~HeldDatabase() { release(); }
    void release() {
        if (db_ != nullptr) {
            EXPECT_EQ(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }

private:
    sqlite3* db_ = nullptr;
};

// Asks `answer` (which checks what it gets) over and over until `done`, and gives the slowest answer;
// nothing when `done` never came.
template <typename Answer, typename Done>
std::optional<std::chrono::steady_clock::duration> slowestAnswerUntil(Answer answer, Done done) {
    std::chrono::steady_clock::duration slowest{};
    const bool ended = testsupport::waitUntil([&] {
        const auto before = std::chrono::steady_clock::now();
        answer();
        slowest = std::max(slowest, std::chrono::steady_clock::now() - before);
        return done();
    });
    return ended ? std::optional(slowest) : std::nullopt;
}

std::vector<std::string> storeWaitArguments() {
    return {"--test-control", "--store-wait", std::to_string(kStoreWait.count()), "--tick", "20"};
}

// Another process holds the database longer than a write waits (as a long import does): the draws that
// fall due meanwhile wait and come afterwards, and every answer meanwhile comes at once from what is there.
TEST(DueDraws, WaitForAnotherProcesssWriteWithoutFailingOrHoldingUpAnAnswer) {
    std::vector<std::string> arguments = {"--interval", "1"};
    const auto wait = storeWaitArguments();
    arguments.insert(arguments.end(), wait.begin(), wait.end());
    testsupport::ServerProcess server(testsupport::ServerOptions{arguments});
    const auto start = std::chrono::steady_clock::now();
    HeldDatabase importer(server.databasePath());
    const std::string held = servertest::getRaw(server.port(), "/newphase").body;

    // Until the server's write has waited its whole wait and given up, to try again.
    const auto slowest = slowestAnswerUntil(
        [&] {
            EXPECT_EQ(servertest::getRaw(server.port(), "/newphase").body, held);
            EXPECT_EQ(servertest::getRaw(server.port(), "/feed.json?rows=5").status, 200);
            EXPECT_EQ(servertest::getRaw(server.port(), "/panel.json").status, 200);
        },
        [&] { return server.errorOutput().find("开奖暂未存入") != std::string::npos; });
    importer.release();
    ASSERT_TRUE(slowest) << server.errorOutput();
    EXPECT_LT(*slowest, kAtOnce);

    // The draws that fell due while the database was held are made now, none lost.
    const auto heldSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return std::stoll(servertest::getRaw(server.port(), "/newphase").body) >=
               std::stoll(held) + heldSeconds;
    })) << server.errorOutput();
}

// The same for a relay whose answer waits for the held database: its disputes and figures are read
// from what the last answer left, without waiting behind the one being stored.
TEST(DueDraws, ARelaysDisputesAndFiguresAnswerWhileItsAnswerWaitsForTheDatabase) {
    const servertest::MinuteCalendar calendar;
    const auto issue = [&](int offset) { return calendar.issue(offset); };
    servertest::LocalUpstream upstream;
    upstream.answerWith(servertest::feedAnswer({{issue(-2), "22222", ""}}));
    const int metricsPort = freeLoopbackPort();
    std::vector<std::string> arguments = {"--source",         upstream.url(),
                                          "--relay-timing",   "50,200,1000",
                                          "--metrics-listen", "127.0.0.1:" + std::to_string(metricsPort)};
    const auto wait = storeWaitArguments();
    arguments.insert(arguments.end(), wait.begin(), wait.end());
    testsupport::ServerOptions options{arguments};
    options.lotteryTimetable = calendar.timetable();
    testsupport::ServerProcess relay(options);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return servertest::getRaw(relay.port(), "/newphase").body == issue(-2); }));

    HeldDatabase importer(relay.databasePath());
    upstream.answerWith(servertest::feedAnswer({{issue(-1), "11111", ""}, {issue(-2), "22222", ""}}));
    std::string scraped;
    // Until an answer's store has waited its whole wait and given up.
    const auto slowest = slowestAnswerUntil(
        [&] {
            EXPECT_EQ(servertest::getRaw(relay.port(), "/disputes.json").status, 200);
            const auto metrics = servertest::getRaw(metricsPort, "/metrics");
            EXPECT_EQ(metrics.status, 200);
            scraped = metrics.body;
        },
        [&] {
            return seriesValue(scraped,
                               "lottery_relay_fetches_total{source=\"1\",outcome=\"store-failed\"}") >= 1;
        });
    importer.release();
    ASSERT_TRUE(slowest) << scraped;
    EXPECT_LT(*slowest, kAtOnce);
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return servertest::getRaw(relay.port(), "/newphase").body == issue(-1); }));
}

} // namespace
