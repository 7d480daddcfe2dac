// The client against a server that relays another server's draws (--source URL): what it shows are
// the upstream's draws, and a new one upstream reaches it through the relay. The upstream makes its
// draws up, so the relay is told to take them (--accept-generated).
#include "tests/app/shell_harness.h"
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
    EXPECT_EQ(client->recentDraws(), upstream);
    const QTreeWidget* history = client.controls().history;
    ASSERT_EQ(history->topLevelItemCount(), 50);
    EXPECT_EQ(history->topLevelItem(49)->text(0).toStdString(), upstream.back().displayIssue());
    EXPECT_EQ(client.label("透明标签_当前期号").toStdString(), upstream.front().displayIssue());

    ASSERT_TRUE(apptest::drawNow(primary));
    const auto ask = testsupport::askRelay(relay);
    ASSERT_TRUE(ask.outcome == "added" || ask.outcome == "nothing-new") << ask.outcome;
    ASSERT_TRUE(relayed(1));
    client.makeDrawDue();
    client.clockStep();
    const auto newest = testsupport::newestDraws(primary, 1).front();
    EXPECT_EQ(client->recentDraws().front(), newest);
    EXPECT_EQ(client.label("透明标签_当前期号").toStdString(), newest.displayIssue());
    EXPECT_TRUE(client.dialogs.messages().empty());
}

} // namespace
