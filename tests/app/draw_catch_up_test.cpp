// The draw clock after a gap: draws the client missed reach the history and the plans, oldest first,
// against a real lottery-server whose network the test cuts and mends.
#include "app/draw_clock.h"
#include "app/main_window.h"
#include "app/plan_text_box.h"
#include "tests/app/shell_harness.h"

#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using apptest::ShellHarness;
using draws::DrawRecord;
using testsupport::ServerProcess;

// Stands between the plan view and its text box. Its first write (the first draw the plan view settles)
// leaves `nested` to run from the window events the plan text box processes right after.
class NestingPlanTarget final : public plans::PlanTextTarget {
public:
    void setNested(std::function<void()> nested) { nested_ = std::move(nested); }
    void attach(app::Shell& shell) {
        box_ = shell.mainWindow()->controls().planText;
        shell.planView().setTarget(this, shell.planView().planName());
    }
    void showPlanText(const std::string& text) override {
        if (writes_++ == 0) {
            QTimer::singleShot(0, nested_);
        }
        box_->showPlanText(text);
    }

private:
    std::function<void()> nested_;
    plans::PlanTextTarget* box_ = nullptr;
    int writes_ = 0;
};

class DrawCatchUpTest : public ::testing::Test {
protected:
    DrawCatchUpTest() : server(apptest::quietServer()), client(server) {}

    // The client took the server's `count` newest draws, all made after `heldBefore`, the newest draw it
    // held: they head its recent draws and history list, newest first, and the labels show the newest.
    void expectTookNewest(size_t count, const DrawRecord& heldBefore) {
        const std::vector<DrawRecord> newest = testsupport::newestDraws(server, static_cast<int>(count) + 1);
        ASSERT_EQ(newest.size(), count + 1);
        ASSERT_EQ(newest.back(), heldBefore);
        const auto& recent = client->drawSession().recentDraws();
        ASSERT_EQ(recent.size(), app::DrawClock::kInitialDrawCount + count);
        EXPECT_TRUE(std::equal(newest.begin(), newest.end(), recent.begin()));
        const QTreeWidget* history = client.controls().history;
        ASSERT_EQ(history->topLevelItemCount(), static_cast<int>(recent.size()));
        for (size_t i = 0; i < newest.size(); ++i) {
            const auto row = history->topLevelItem(static_cast<int>(i));
            EXPECT_EQ(row->text(0).toStdString(), newest[i].displayIssue()) << i;
            EXPECT_EQ(row->text(1).toStdString(), newest[i].result) << i;
        }
        EXPECT_EQ(client.label("透明标签_当前期号").toStdString(), newest.front().displayIssue());
    }

    // Counts the plan view's writes; outlives the client, which writes to it.
    int newDrawWrites = 0;
    apptest::CountingPlanTarget newDrawCounter{newDrawWrites};
    NestingPlanTarget nestingTarget; // outlives the client, which writes to it
    ServerProcess server;
    ShellHarness client;
};

TEST_F(DrawCatchUpTest, DrawsMadeWhileTheNetworkIsCutAllReachTheHistoryAndThePlan) {
    ASSERT_TRUE(client.start());
    newDrawCounter.attach(*client);
    const plans::PlanManager plansBefore = client->planView().manager();
    const DrawRecord heldBefore = client->drawSession().recentDraws().front();

    ASSERT_TRUE(testsupport::setNetworkCut(server, true));
    for (int draw = 0; draw < 3; ++draw) {
        ASSERT_TRUE(apptest::drawNow(server));
    }
    client.makeDrawDue();
    client.clockStep();
    EXPECT_EQ(client.label("透明标签_开奖时间"), QString::fromUtf8("正在开奖……"));
    EXPECT_EQ(client->drawSession().recentDraws().size(), 50u);

    ASSERT_TRUE(testsupport::setNetworkCut(server, false));
    client.makeDrawDue();
    client.clockStep();

    expectTookNewest(3, heldBefore);
    EXPECT_TRUE(client.dialogs.messages().empty());

    // The plans settled each draw once, oldest first, as if each had come on time.
    EXPECT_EQ(newDrawWrites, 3);
    plans::PlanManager expected = plansBefore;
    const clocks::ManualClock expectedClock;
    const std::vector<DrawRecord> drawn = testsupport::newestDraws(server, 3);
    ASSERT_EQ(drawn.size(), 3u);
    const std::vector<DrawRecord> noDraws;
    plans::PlanView onTime(expected, noDraws, client->state().planSettings, expectedClock);
    for (int i = 2; i >= 0; --i) {
        onTime.onNewDraw(drawn[static_cast<size_t>(i)]);
    }
    const auto& live = client->planView().manager().plans();
    ASSERT_EQ(live.size(), expected.plans().size());
    for (size_t i = 0; i < live.size(); ++i) {
        EXPECT_EQ(plans::PlanManager::renderPlan(live[i], ""),
                  plans::PlanManager::renderPlan(expected.plans()[i], ""));
    }
    EXPECT_EQ(client.controls().planText->planText(), client->planView().planText());
}

TEST_F(DrawCatchUpTest, TheNextIssueCostsNoRecentDrawsRequest) {
    ASSERT_TRUE(client.start());
    const DrawRecord heldBefore = client->drawSession().recentDraws().front();
    const int recentRequests = apptest::requestCount(server, "fn:select_draw");
    ASSERT_TRUE(apptest::drawNow(server));
    client.makeDrawDue();
    client.clockStep();
    EXPECT_EQ(apptest::requestCount(server, "fn:select_draw"), recentRequests);

    expectTookNewest(1, heldBefore);
}

TEST_F(DrawCatchUpTest, ATickNestedWhileMissedDrawsAreTakenBringsNoDrawBetweenThem) {
    ASSERT_TRUE(client.start());
    const DrawRecord heldBefore = client->drawSession().recentDraws().front();
    ASSERT_TRUE(apptest::drawNow(server));
    ASSERT_TRUE(apptest::drawNow(server));
    // While the first missed draw is settled, another draw is made and a due tick runs nested.
    nestingTarget.setNested([this] {
        ASSERT_TRUE(apptest::drawNow(server));
        client.makeDrawDue();
        client.clockStep();
    });
    nestingTarget.attach(*client);
    client.makeDrawDue();
    client.clockStep();
    EXPECT_EQ(client->drawSession().recentDraws().size(), 52u);

    // The draw made meanwhile comes with the next poll, after the others.
    client.makeDrawDue();
    client.clockStep();
    expectTookNewest(3, heldBefore);
}

} // namespace
