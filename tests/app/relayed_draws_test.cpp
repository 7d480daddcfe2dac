// The client against a server that relays another server's draws (--source URL): what it shows are
// the upstream's draws, and a new one upstream reaches it through the relay. Made-up draws are never
// passed off as real: the title says so for a generating server and for a relay of its draws, and says
// nothing more for a relay of real ones.
#include "tests/app/shell_harness.h"
#include "tests/support/child_process.h"
#include "tests/support/paths.h"
#include "tests/support/wait.h"

#include <QLabel>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using testsupport::ServerProcess;

TEST(RelayedDraws, TheClientShowsTheDrawsTheRelayTookFromItsUpstream) {
    ServerProcess primary(apptest::quietServer());
    ServerProcess relay(testsupport::ServerOptions{
        {"--source", primary.baseUrl() + "/feed.json?rows=2000", "--test-control", "--accept-generated"}});
    const auto relayed = [&](int count) {
        const auto newest = testsupport::newestDraws(primary, count);
        return newest == testsupport::newestDraws(relay, count);
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return relayed(60); }));

    apptest::ShellHarness client(relay);
    ASSERT_TRUE(client.start());
    const auto upstream = testsupport::newestDraws(primary, 50);
    EXPECT_EQ(client->drawSession().recentDraws(), upstream);
    const QTreeWidget* history = client.controls().history;
    ASSERT_EQ(history->topLevelItemCount(), 50);
    EXPECT_EQ(history->topLevelItem(49)->text(0).toStdString(), upstream.back().displayIssue());
    EXPECT_EQ(client.label("透明标签_当前期号").toStdString(), upstream.front().displayIssue());
    EXPECT_EQ(client.label("透明标签_窗口标题"), QString::fromUtf8("Tessary平刷个位大小（模拟开奖）"))
        << "the upstream's draws are made up, and stay so on the relay";

    ASSERT_TRUE(apptest::drawNow(primary));
    const auto ask = testsupport::askRelay(relay);
    ASSERT_TRUE(ask.outcome == "added" || ask.outcome == "nothing-new") << ask.outcome;
    ASSERT_TRUE(relayed(1));
    client.makeDrawDue();
    client.clockStep();
    const auto newest = testsupport::newestDraws(primary, 1).front();
    EXPECT_EQ(client->drawSession().recentDraws().front(), newest);
    EXPECT_EQ(client.label("透明标签_当前期号").toStdString(), newest.displayIssue());
    EXPECT_TRUE(client.dialogs.messages().empty());
}

// An archive of 60 real draws (imported) and a relay of it: the client's title is the program's name.
TEST(RelayedDraws, RealDrawsLeaveTheTitleAsItIs) {
    ServerProcess archive(testsupport::ServerOptions{{"--source", "none"}});
    testsupport::TempDir directory;
    std::string csv = "issue,result\n";
    for (int sequence = 1; sequence <= 60; ++sequence) {
        char row[32];
        std::snprintf(row, sizeof row, "20190709%03d,%05d\n", sequence, sequence * 1237 % 100000);
        csv += row;
    }
    testsupport::writeFile(directory.file("real.csv"), csv);
    testsupport::ChildProcess import(testsupport::programPath("lottery-server"),
                                     {"import", directory.file("real.csv"), "--db", archive.databasePath(),
                                      "--deploy", archive.deployPath()},
                                     {}, directory.path().string());
    ASSERT_EQ(import.waitFor(std::chrono::seconds(30)), 0);
    ServerProcess relay(testsupport::ServerOptions{{"--source", archive.baseUrl() + "/feed.json?rows=2000"}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::newestDraws(relay, 60).size() == 60; }));

    apptest::ShellHarness client(relay);
    ASSERT_TRUE(client.start()) << ::testing::PrintToString(client.dialogs.messages());
    EXPECT_EQ(client.label("透明标签_窗口标题"), QString::fromUtf8("Tessary平刷个位大小"));
    EXPECT_EQ(client->mainWindow()->windowTitle(), QString::fromUtf8("Tessary平刷个位大小"));
    EXPECT_EQ(client.label("透明标签_当前期号").toStdString(), "20190709-060");
}

} // namespace
