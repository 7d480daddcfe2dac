// One rule of sight, whatever the route: a draw stored ahead of its time (here by a relay whose clock
// ran ten minutes fast, from an upstream that sends no Date) stays out of every answer, page and feed
// until its due time has come by the server's clock.

#include "tests/server/support/local_upstream.h"
#include "tests/server/support/minute_calendar.h"
#include "tests/server/support/moved_clock.h"
#include "tests/server/support/programs.h"
#include "tests/server/support/protocol_client.h"
#include "tests/support/server_control.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

using servertest::getRaw;

std::string dashed(const std::string& issue) {
    return issue.substr(0, 4) + "-" + issue.substr(4, 2) + "-" + issue.substr(6, 2);
}

// Whether an answer names the issue, in any of the forms the answers write it: whole, or its date and
// sequence apart (the panel's "-", the newest-draw text's "| |", the draw table's "|+|").
bool mentions(const std::string& text, const std::string& issue) {
    const std::string date = issue.substr(0, 8);
    const std::string sequence = issue.substr(8);
    for (const std::string& form :
         {issue, date + "-" + sequence, date + "| |" + sequence, date + "|+|" + sequence}) {
        if (text.find(form) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class Sight : public testing::Test {
protected:
    Sight() {
        upstream.answerWith(
            servertest::feedAnswer({{early, "97531", ""}, {due, "22222", ""}, {before, "11111", ""}}));
        testsupport::ServerOptions options{
            {"--source", upstream.url(), "--test-control", "--relay-timing", "50,200,1000", "--tick", "20"}};
        options.lotteryTimetable = calendar.timetable();
        options.environment = clock.environment();
        relay = std::make_unique<testsupport::ServerProcess>(options);
    }

    // Every route that shows stored draws, as one text per route.
    std::map<std::string, std::string> everyRoute() const {
        servertest::ProtocolClient client(relay->port(), relay->deploy());
        const std::string token = relay->deploy().accessToken;
        const auto newest = client.call("newestdraw", {token}, 5);
        return {
            {"/newphase", getRaw(relay->port(), "/newphase").body},
            {"newestdraw", client.decipher(newest.value("data", ""), 5).dump()},
            {"select_draw", servertest::drawQuery(*relay, {"recent", "50"})},
            {"select_draw_date", servertest::drawQuery(*relay, {"day", dashed(due)})},
            {"/feed.json?rows", getRaw(relay->port(), "/feed.json?rows=50").body},
            {"/feed.json?date", getRaw(relay->port(), "/feed.json?date=" + dashed(due)).body},
            {"/panel", getRaw(relay->port(), "/panel").body},
            {"/panel.json", getRaw(relay->port(), "/panel.json").body},
        };
    }

    const servertest::MinuteCalendar calendar;
    const std::string early = calendar.issue(5); // due in five minutes
    const std::string due = calendar.issue(0);
    const std::string before = calendar.issue(-1);
    servertest::LocalUpstream upstream;
    servertest::MovedClock clock{600}; // the relay's clock, ten minutes fast at first
    std::unique_ptr<testsupport::ServerProcess> relay;
};

TEST_F(Sight, ADrawStoredAheadOfItsTimeIsOnNoRouteUntilItIsDue) {
    // Ten minutes fast, the relay takes the row due in five minutes as due.
    ASSERT_TRUE(testsupport::waitUntil([&] { return getRaw(relay->port(), "/newphase").body == early; }));

    clock.set(0); // the clock is put right: the row was stored five minutes before its draw
    ASSERT_TRUE(testsupport::waitUntil([&] { return getRaw(relay->port(), "/newphase").body == due; }));
    for (const auto& [route, text] : everyRoute()) {
        EXPECT_FALSE(mentions(text, early)) << route << ": " << text;
        EXPECT_TRUE(mentions(text, due)) << route << ": " << text;
    }
    const auto panel = nlohmann::json::parse(getRaw(relay->port(), "/panel.json").body);
    EXPECT_NE(panel["today"].get<std::string>().find("共2期"), std::string::npos) << panel["today"];
    EXPECT_NE(panel["trend"].get<std::string>().find("最近2期"), std::string::npos) << panel["trend"];

    // Its time comes: it is on every route.
    clock.set(300);
    ASSERT_TRUE(testsupport::waitUntil([&] { return getRaw(relay->port(), "/newphase").body == early; }));
    for (const auto& [route, text] : everyRoute()) {
        EXPECT_TRUE(mentions(text, early)) << route << ": " << text;
    }
}

} // namespace
