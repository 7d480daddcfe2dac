// The draw clock against a real lottery-server: countdown without traffic, a new draw taken over once.
#include "app/draw_clock.h"
#include "app/plan_text_box.h"
#include "draws/draw_watcher.h"
#include "tests/app/shell_harness.h"

#include <QLabel>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using apptest::ShellHarness;
using testsupport::ServerProcess;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

class DrawClockTest : public ::testing::Test {
protected:
    DrawClockTest() : server(apptest::quietServer()), client(server) {}
    int newDrawWrites = 0;
    apptest::CountingPlanTarget newDrawCounter{newDrawWrites}; // outlives the client, which writes to it
    ServerProcess server;
    ShellHarness client;
};

TEST_F(DrawClockTest, CountsDownWithoutAskingTheServer) {
    ASSERT_TRUE(client.start());
    const int before = apptest::drawRequests(server);
    const int64_t due = client->drawWatcher()->nextDrawTime();
    ASSERT_GT(due, client.clock.unixSeconds());

    client.clock.setUnixSeconds(due - 30);
    client.clockStep();
    EXPECT_EQ(client.label("透明标签_开奖时间"), QString::fromUtf8("00：30"));
    client.clock.setUnixSeconds(due - 29);
    client.shell->drawClock()->onClockTick(); // the divider: nothing on the first two ticks
    client.shell->drawClock()->onClockTick();
    EXPECT_EQ(client.label("透明标签_开奖时间"), QString::fromUtf8("00：30"));
    client.shell->drawClock()->onClockTick();
    EXPECT_EQ(client.label("透明标签_开奖时间"), QString::fromUtf8("00：29"));
    for (int step = 0; step < 20; ++step) {
        client.clockStep();
    }
    EXPECT_EQ(apptest::drawRequests(server), before);
}

TEST_F(DrawClockTest, ANewDrawIsShownListedAndSettledOnce) {
    ASSERT_TRUE(client.start());
    newDrawCounter.attach(*client);
    const draws::DrawRecord before = client->drawSession().recentDraws().front();
    const int64_t due = client->drawWatcher()->nextDrawTime();
    const draws::DrawRecord nextBefore = client->drawWatcher()->pair().next;

    // Due, but the server has not drawn yet: the label says so and nothing else changes.
    client.clock.setUnixSeconds(due + 1);
    client.clockStep();
    EXPECT_EQ(client.label("透明标签_开奖时间"), QString::fromUtf8("正在开奖……"));
    EXPECT_EQ(client->drawSession().recentDraws().size(), 50u);

    ASSERT_TRUE(apptest::drawNow(server));
    client.clock.setUnixSeconds(due + 1 + draws::kPollGateSeconds);
    client.clockStep();

    const auto& recent = client->drawSession().recentDraws();
    ASSERT_EQ(recent.size(), 51u);
    const draws::DrawRecord& drawn = recent.front();
    EXPECT_NE(drawn.issueNumber(), before.issueNumber());
    EXPECT_EQ(recent[1], before);
    EXPECT_EQ(drawn, client->drawSession().latestPair().latest);
    EXPECT_EQ(client.label("透明标签_当前期号"), qs(drawn.displayIssue()));
    for (int i = 0; i < 5; ++i) {
        const std::string name = "透明标签_开奖" + std::to_string(i + 1);
        EXPECT_EQ(client.label(name.c_str()), QString(QChar::fromLatin1(drawn.result[i])));
    }
    const QTreeWidget* history = client.controls().history;
    ASSERT_EQ(history->topLevelItemCount(), 51);
    EXPECT_EQ(history->topLevelItem(0)->text(0), qs(drawn.displayIssue()));
    EXPECT_EQ(history->topLevelItem(0)->text(1), qs(drawn.result));
    EXPECT_EQ(newDrawWrites, 1);
    EXPECT_EQ(client.controls().planText->planText(), client->planView().planText());

    // The countdown starts again towards the next issue's time, and the draw is not taken twice.
    EXPECT_EQ(drawn.sequence, nextBefore.sequence);
    EXPECT_NE(client->drawWatcher()->pair().next.sequence, nextBefore.sequence);
    const int64_t next = client->drawWatcher()->nextDrawTime();
    EXPECT_GE(next, due - 60);
    client.clock.setUnixSeconds(next - 90);
    const int requests = apptest::drawRequests(server);
    for (int step = 0; step < 5; ++step) {
        client.clockStep();
    }
    EXPECT_EQ(client.label("透明标签_开奖时间"), QString::fromUtf8("01：30"));
    EXPECT_EQ(newDrawWrites, 1);
    EXPECT_EQ(client->drawSession().recentDraws().size(), 51u);
    EXPECT_EQ(apptest::drawRequests(server), requests);
}

TEST_F(DrawClockTest, AFailedStartupPollDoesNotListTheNewestDrawTwice) {
    // Another poll a moment before start-up closes the six-second gate, so the start-up poll brings
    // nothing and the current-issue label is empty.
    draws::ServerApi api(server.deploy());
    ASSERT_TRUE(api.connect(server.baseUrl() + "/", 1011));
    draws::DrawWatcher other(api, draws::LotteryCalendar(draws::Timetable::standard(), 480), client.clock);
    draws::DrawWatcher::resetPollGate();
    draws::DrawPair scratch;
    ASSERT_TRUE(other.poll(scratch));
    ASSERT_TRUE(client.start(/*resetPollGate=*/false));
    EXPECT_EQ(client.label("透明标签_当前期号"), QStringLiteral("-"));
    newDrawCounter.attach(*client);

    // The first poll afterwards brings the draw that heads the history already.
    client.clock.advanceSeconds(draws::kPollGateSeconds);
    client.clockStep();
    const draws::DrawRecord& newest = client->drawSession().recentDraws().front();
    EXPECT_EQ(client.label("透明标签_当前期号"), qs(newest.displayIssue()));
    EXPECT_EQ(client->drawSession().recentDraws().size(), 50u);
    EXPECT_EQ(client.controls().history->topLevelItemCount(), 50);
    EXPECT_EQ(newDrawWrites, 0);
}

} // namespace
