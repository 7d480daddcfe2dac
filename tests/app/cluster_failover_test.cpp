// The client and draw-query through a cluster's front (deploy/cluster/run-local.sh: a primary, three
// replicas relaying it, HAProxy in front), while parts of the cluster fail: every draw reaches the
// client, a replica that dies costs its clients at most one failed poll, and with the primary stopped
// the replicas keep answering and catch up without a hole when it returns. Draws go backwards nowhere.
#include "draws/server_api.h"
#include "net/deploy.h"
#include "net/http_transport.h"
#include "tests/app/shell_harness.h"
#include "tests/support/child_process.h"
#include "tests/support/cluster_process.h"
#include "tests/support/paths.h"
#include "tests/support/wait.h"
#include "text/split.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testsupport::ClusterPart;
using testsupport::ClusterProcess;

// A primary that draws only when told, replicas that ask it every 50 ms: the test decides when each
// draw is made and need not wait for a relay's usual 10 s. The primary's draws run ahead of the daily
// timetable, which the replicas count lateness by: a day's grace keeps them in the front's service.
testsupport::ClusterOptions testCluster() {
    return {3, "--interval 86400 --test-control",
            "--test-control --relay-timing 50,2000,3000 --late-after 86400"};
}

class ClusterFailover : public testing::Test {
protected:
    ClusterFailover() : deploy(net::loadDeploySettings(cluster.deployPath()).settings) {}

    std::vector<draws::DrawRecord> primaryDraws() const {
        return testsupport::newestDraws(cluster.primary().baseUrl, deploy, 50);
    }
    // Every replica still running holds the primary's newest draw (asked by the latest-issue text,
    // which costs no request key: a test that asks this often must not meet the key rate).
    bool relayedEverywhere(const std::vector<const ClusterPart*>& replicas) const {
        const std::string newest = net::plainGet(cluster.primary().baseUrl + "/newphase");
        if (newest.empty()) {
            return false;
        }
        for (const ClusterPart* replica : replicas) {
            if (net::plainGet(replica->baseUrl + "/newphase") != newest) {
                return false;
            }
        }
        return true;
    }
    std::vector<const ClusterPart*> replicas() const {
        std::vector<const ClusterPart*> all;
        for (int i = 1; i <= cluster.replicaCount(); ++i) {
            all.push_back(&cluster.replica(i));
        }
        return all;
    }
    // Polls until the client holds the primary's newest draw; how many polls that took (0: never, in
    // `most` polls).
    int pollsUntilNewest(apptest::ShellHarness& client, int most) const {
        const auto held = primaryDraws();
        return held.empty() ? 0 : pollsUntilHeld(client, most, held.front());
    }
    int pollsUntilHeld(apptest::ShellHarness& client, int most, const draws::DrawRecord& newest) const {
        for (int poll = 1; poll <= most; ++poll) {
            client.makeDrawDue();
            client.clockStep();
            if (client->drawSession().recentDraws().front() == newest) {
                return poll;
            }
        }
        return 0;
    }
    // The client holds the same newest draws as the primary.
    bool holdsWhatThePrimaryHolds(apptest::ShellHarness& client) const {
        const auto primary = primaryDraws();
        const auto& held = client->drawSession().recentDraws();
        return !primary.empty() && held.size() >= primary.size() &&
               std::equal(primary.begin(), primary.end(), held.begin());
    }
    // A key request and its call through the front meet one replica again, as the client's next poll
    // would find them six seconds after a failed one.
    bool frontServesWholeCalls() const {
        draws::ServerApi api(deploy);
        std::vector<std::string> fields;
        return api.connect(cluster.frontUrl() + "/", 1011) && api.fetchNewestDraw(fields);
    }
    // What draw-query prints for the command, asking through the front.
    std::string drawQuery(const std::string& command) const {
        testsupport::TempDir directory;
        const testsupport::ChildOutput output{directory.file("out"), directory.file("err")};
        testsupport::ChildProcess query(
            testsupport::programPath("draw-query"),
            {"--deploy", cluster.deployPath(), "--init-url", cluster.frontUrl() + "/", command}, {},
            directory.path().string(), output);
        EXPECT_EQ(query.waitFor(30s), 0) << testsupport::readFile(output.errPath);
        return testsupport::readFile(output.outPath);
    }
    // The newest issue as draw-query reads it: its labelled date and sequence, in that order.
    std::string drawQueryNewest() const {
        std::string issue;
        for (const std::string& line : text::splitText(drawQuery("newest"), "\n")) {
            for (const std::string label : {"最新一期日期=", "最新一期序号="}) {
                issue += line.starts_with(label) ? line.substr(label.size()) : "";
            }
        }
        return issue;
    }

    ClusterProcess cluster{testCluster()};
    net::DeploySettings deploy;
};

void expectNoneBackwards(const std::vector<draws::DrawRecord>& newestFirst) {
    for (size_t i = 1; i < newestFirst.size(); ++i) {
        EXPECT_GT(newestFirst[i - 1].issueNumber(), newestFirst[i].issueNumber()) << "at " << i;
    }
}

TEST_F(ClusterFailover, EveryDrawReachesTheClientAndDrawQueryThroughTheFront) {
    ASSERT_TRUE(testsupport::waitUntil([&] { return relayedEverywhere(replicas()); }));
    // The replicas send every client back to the front, not to themselves.
    EXPECT_NE(drawQuery("init").find("drawurl=" + cluster.frontUrl() + "/draw.php\n"), std::string::npos);
    apptest::ShellHarness client(cluster.deployPath(), cluster.frontUrl() + "/");
    ASSERT_TRUE(client.start());
    EXPECT_TRUE(holdsWhatThePrimaryHolds(client));
    for (int draw = 0; draw < 2; ++draw) {
        ASSERT_TRUE(testsupport::drawNow(cluster.primary().baseUrl));
        ASSERT_TRUE(testsupport::waitUntil([&] { return relayedEverywhere(replicas()); }));
        EXPECT_EQ(pollsUntilNewest(client, 1), 1) << "draw " << draw;
        EXPECT_EQ(drawQueryNewest(),
                  testsupport::newestDraws(cluster.primary().baseUrl, deploy, 1).at(0).issueNumber());
    }
    EXPECT_TRUE(holdsWhatThePrimaryHolds(client));
    EXPECT_TRUE(client.dialogs.messages().empty());
}

TEST_F(ClusterFailover, AReplicaThatDiesCostsItsClientsAtMostOneFailedPoll) {
    ASSERT_TRUE(testsupport::waitUntil([&] { return relayedEverywhere(replicas()); }));
    apptest::ShellHarness client(cluster.deployPath(), cluster.frontUrl() + "/");
    ASSERT_TRUE(client.start());
    // The replica the front gives this client: the one its requests reach.
    const ClusterPart* own = nullptr;
    for (const ClusterPart* replica : replicas()) {
        if (testsupport::requestCount(replica->baseUrl, "fn:newestdraw") > 0) {
            own = replica;
        }
    }
    ASSERT_NE(own, nullptr);
    cluster.kill(*own);
    std::vector<const ClusterPart*> living;
    for (const ClusterPart* replica : replicas()) {
        if (replica != own) {
            living.push_back(replica);
        }
    }

    ASSERT_TRUE(testsupport::drawNow(cluster.primary().baseUrl));
    ASSERT_TRUE(testsupport::waitUntil([&] { return relayedEverywhere(living); }));
    if (pollsUntilNewest(client, 1) == 0) {
        // One failed poll; the next comes 6 s later, when the front has taken the replica out.
        ASSERT_TRUE(testsupport::waitUntil([&] { return frontServesWholeCalls(); }));
        EXPECT_EQ(pollsUntilNewest(client, 1), 1) << "more than one failed poll";
    }

    // Once the front has taken the replica out, its clients poll on another as if nothing happened.
    ASSERT_TRUE(testsupport::drawNow(cluster.primary().baseUrl));
    ASSERT_TRUE(testsupport::waitUntil([&] { return relayedEverywhere(living); }));
    EXPECT_EQ(pollsUntilNewest(client, 1), 1);
    expectNoneBackwards(client->drawSession().recentDraws());
    EXPECT_TRUE(client.dialogs.messages().empty());
}

TEST_F(ClusterFailover, WithThePrimaryStoppedTheReplicasAnswerAndCatchUpWithoutAHoleWhenItReturns) {
    ASSERT_TRUE(testsupport::waitUntil([&] { return relayedEverywhere(replicas()); }));
    apptest::ShellHarness client(cluster.deployPath(), cluster.frontUrl() + "/");
    ASSERT_TRUE(client.start());
    const auto before = primaryDraws();

    cluster.kill(cluster.primary());
    for (int poll = 0; poll < 2; ++poll) {
        client.makeDrawDue();
        client.clockStep();
    }
    EXPECT_EQ(client->drawSession().recentDraws(), before) << "nothing new comes, nothing is lost";
    EXPECT_EQ(drawQueryNewest(), before.front().issueNumber()) << "the replicas answer with what they hold";

    cluster.restartPrimary();
    for (int draw = 0; draw < 2; ++draw) {
        ASSERT_TRUE(testsupport::drawNow(cluster.primary().baseUrl));
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return relayedEverywhere(replicas()); }));
    EXPECT_EQ(pollsUntilNewest(client, 1), 1);
    EXPECT_TRUE(holdsWhatThePrimaryHolds(client)) << "the draw in between came too";
    expectNoneBackwards(client->drawSession().recentDraws());
    EXPECT_TRUE(client.dialogs.messages().empty());
}

} // namespace
