// DrawWatcher against the reference server, with the watcher's clock in the test's hand.
#include "draws/draw_watcher.h"
#include "draws/lottery_calendar.h"
#include "draws/lottery_time.h"
#include "tests/support/server_control.h"
#include "tests/support/server_process.h"
#include "tests/support/wait.h"

#include <algorithm>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using draws::DrawPair;
using draws::DrawRecord;
using draws::DrawWatcher;
using draws::ServerApi;
using testsupport::ServerProcess;

// Each test starts a server process, connects a ServerApi to it and moves a manual clock to decide
// when a poll is due. What a poll did is read from its return value, from the pair the watcher
// holds and from the server's own request counts. The poll gate and the busy flag are static and
// shared by all watchers, so they have to be reset between independent cases. The last test leaves
// polling aside and checks which missed draws are fetched when a new one arrives.
draws::LotteryCalendar calendarOf(const ServerProcess& server) {
    return draws::LotteryCalendar(draws::Timetable::standard(), server.deploy().lotteryUtcOffsetMinutes);
}

class DrawWatcherTest : public ::testing::Test {
protected:
    // The gate outlives a watcher. Without the reset, a poll made by an earlier test could hold
    // back the first poll of the next one.
    void SetUp() override { DrawWatcher::resetPollGate(); }

    // A watcher of a connected ServerApi on the test's clock; the api's calls read `callClock`.
    void connect(ServerProcess& server, const clocks::Clock& callClock = clocks::systemClock()) {
        api_ = std::make_unique<ServerApi>(server.deploy(), callClock);
        ASSERT_TRUE(api_->connect(server.baseUrl() + "/", 1011)) << api_->lastError();
        watcher_ = std::make_unique<DrawWatcher>(*api_, calendarOf(server), clock_);
    }

    // Starts at the present time and then stands still until a test moves it. It is declared
    // first, and members are destroyed in reverse order, so the watcher goes before the ServerApi
    // and the clock it was built on.
    clocks::ManualClock clock_{clocks::systemClock().unixSeconds()};
    std::unique_ptr<ServerApi> api_;
    std::unique_ptr<DrawWatcher> watcher_;
};

// The machine's time, but once told to, it holds the next thread that reads it until the test lets it
// go: a call to the server reads the time for its envelope, so a poll is held in the middle of its work.
class HoldingClock final : public clocks::Clock {
public:
    int64_t unixSeconds() const override {
        holdIfAsked();
        return clocks::systemClock().unixSeconds();
    }
    int64_t monotonicMs() const override {
        holdIfAsked();
        return clocks::systemClock().monotonicMs();
    }

    void holdNextReader() {
        std::lock_guard lock(mutex_);
        holdNext_ = true;
    }
    bool holding() const {
        std::lock_guard lock(mutex_);
        return holding_;
    }
    void letGo() {
        {
            std::lock_guard lock(mutex_);
            holdNext_ = false;
            holding_ = false;
        }
        changed_.notify_all();
    }

private:
    void holdIfAsked() const {
        std::unique_lock lock(mutex_);
        if (!holdNext_) {
            return;
        }
        holdNext_ = false;
        holding_ = true;
        changed_.wait(lock, [this] { return !holding_; });
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable bool holdNext_ = false;
    mutable bool holding_ = false;
};

// Running totals kept by the server show how far a poll went: a due poll first asks for the latest
// issue, and goes on to the newest draw only when that issue differs from the held one or could
// not be had.
int latestIssueRequests(const ServerProcess& server) {
    return testsupport::requestCount(server, "/newphase");
}
int newestDrawCalls(const ServerProcess& server) {
    return testsupport::requestCount(server, "fn:newestdraw");
}
int recentDrawCalls(const ServerProcess& server) {
    return testsupport::requestCount(server, "fn:select_draw");
}

TEST_F(DrawWatcherTest, CountsDownThenPollsAtMostEverySixSeconds) {
    ServerProcess server(testsupport::quietServer());
    connect(server);
    // With no pair held there is no draw to count down to.
    EXPECT_EQ(watcher_->countdownText(), "");

    // The first poll after start goes to the network at once and takes the pair over.
    DrawPair scratch;
    ASSERT_TRUE(watcher_->poll(scratch));
    // Kept as a copy, to be compared with the watcher's pair after the later polls.
    const DrawPair taken = watcher_->pair();
    EXPECT_EQ(scratch, taken);
    EXPECT_EQ(latestIssueRequests(server), 1);
    EXPECT_EQ(newestDrawCalls(server), 1);
    const int64_t next = watcher_->nextDrawTime();
    EXPECT_EQ(next, draws::lotteryTimeToUnix(taken.next.time, 480));

    // Counting down: no traffic at all.
    clock_.setUnixSeconds(next - 125);
    EXPECT_EQ(watcher_->countdownText(), "02：05");
    EXPECT_FALSE(watcher_->poll(scratch));
    clock_.setUnixSeconds(next);
    EXPECT_EQ(watcher_->countdownText(), "00：00");
    // The second of the draw itself still shows zeros; the text disappears one second later.
    clock_.setUnixSeconds(next + 1);
    EXPECT_EQ(watcher_->countdownText(), "");
    EXPECT_EQ(latestIssueRequests(server), 1);

    // Due (the server has drawn nothing new): one cheap request, and no other for 6 seconds.
    clock_.advanceSeconds(draws::kPollGateSeconds);
    EXPECT_FALSE(watcher_->poll(scratch));
    EXPECT_EQ(latestIssueRequests(server), 2);
    // The latest issue equals the held one, so the newest draw is not asked for.
    EXPECT_EQ(newestDrawCalls(server), 1);
    clock_.advanceSeconds(3);
    EXPECT_FALSE(watcher_->poll(scratch));
    EXPECT_EQ(latestIssueRequests(server), 2);
    // Six seconds after the last request the gate opens again. The poll refused halfway did not
    // restart the wait, or this one would be refused too.
    clock_.advanceSeconds(3);
    EXPECT_FALSE(watcher_->poll(scratch));
    EXPECT_EQ(latestIssueRequests(server), 3);
    EXPECT_EQ(newestDrawCalls(server), 1);
    EXPECT_EQ(watcher_->pair(), taken);
}

TEST_F(DrawWatcherTest, TakesOverANewIssueOnlyWhenTheNewestDrawReportsIt) {
    ServerProcess server(testsupport::quietServer());
    connect(server);
    DrawPair scratch;
    ASSERT_TRUE(watcher_->poll(scratch));
    const DrawPair first = watcher_->pair();

    ASSERT_TRUE(testsupport::drawNow(server));
    // A poll needs both the draw time reached and the gate open, so the later of the two moments
    // is taken. With the draw 4 seconds away the gate decides; with 200 seconds to go the draw
    // time does.
    clock_.setUnixSeconds(std::max(watcher_->nextDrawTime(), clock_.unixSeconds() + draws::kPollGateSeconds));
    ASSERT_TRUE(watcher_->poll(scratch));
    EXPECT_EQ(newestDrawCalls(server), 2);
    // Asks the server directly, so the expected issue does not come from the watcher being tested.
    EXPECT_EQ(watcher_->pair().latest.issueNumber(), api_->fetchLatestIssue());
    EXPECT_NE(watcher_->pair().latest.sequence, first.latest.sequence);
    // The draw taken over must be the one the earlier pair announced as next.
    EXPECT_EQ(watcher_->pair().latest.issueNumber(), first.next.issueNumber());
    EXPECT_EQ(scratch, watcher_->pair());
}

TEST_F(DrawWatcherTest, ANewestDrawThatLagsBehindTheLatestIssueIsNotTakenOver) {
    ServerProcess server(testsupport::quietServer({"--fault", "stale-newest"}));
    connect(server);
    DrawPair scratch;
    ASSERT_TRUE(watcher_->poll(scratch)); // the lagging issue, taken over as the first pair
    const DrawPair lagging = watcher_->pair();
    // Makes sure that the server really lags. If both answers agreed, the false below would only
    // mean that there was nothing new.
    ASSERT_NE(api_->fetchLatestIssue(), lagging.latest.issueNumber());

    // The latest issue has moved on, the newest draw still reports the held one: false, pair kept.
    clock_.setUnixSeconds(std::max(watcher_->nextDrawTime(), clock_.unixSeconds() + draws::kPollGateSeconds));
    EXPECT_FALSE(watcher_->poll(scratch));
    // The second call shows that the newer issue was noticed and followed up, and that the
    // takeover failed on the draw's content.
    EXPECT_EQ(newestDrawCalls(server), 2);
    EXPECT_EQ(watcher_->pair(), lagging);
    // A poll that takes nothing over must still clear the flag, or it would block later polls by
    // any watcher.
    EXPECT_FALSE(DrawWatcher::pollBusy());
}

// A newest draw text of another field count, or whose result is not five ASCII digits, or whose date
// and sequence make no issue, is a failed fetch: nothing taken over, and the next poll asks again.
TEST_F(DrawWatcherTest, ANewestDrawThatIsNoDrawIsRefusedAndAskedForAgain) {
    for (const char* fault : {"newest-fields=7", "newest-fields=9", "latest-field=4:9<b>&",
                              "latest-field=4:1234", "latest-field=4:１２３４５", "latest-field=4:",
                              "latest-field=2:121", "latest-field=2:000", "latest-field=1:20170230"}) {
        SCOPED_TRACE(fault);
        DrawWatcher::resetPollGate();
        ServerProcess server(testsupport::quietServer({"--fault", fault}));
        connect(server);
        DrawPair scratch;
        scratch.latest.sequence = "kept";
        const DrawPair before = scratch;
        EXPECT_FALSE(watcher_->fetchNewest(scratch));
        EXPECT_EQ(scratch, before);
        EXPECT_FALSE(watcher_->poll(scratch));
        EXPECT_EQ(scratch, before);
        EXPECT_EQ(watcher_->pair(), DrawPair{});
        EXPECT_EQ(watcher_->nextDrawTime(), 0);
        EXPECT_EQ(watcher_->countdownText(), "");
        EXPECT_EQ(newestDrawCalls(server), 2);

        clock_.advanceSeconds(draws::kPollGateSeconds - 1);
        EXPECT_FALSE(watcher_->poll(scratch));
        EXPECT_EQ(newestDrawCalls(server), 2);
        clock_.advanceSeconds(1);
        EXPECT_FALSE(watcher_->poll(scratch));
        EXPECT_EQ(newestDrawCalls(server), 3);
        EXPECT_FALSE(DrawWatcher::pollBusy());
    }
}

TEST_F(DrawWatcherTest, AFailedLatestIssueRequestGoesOnToTheNewestDrawEvenWithNoDrawHeld) {
    ServerProcess server(testsupport::quietServer({"--fault", "empty-latest-issue"}));
    connect(server);
    DrawPair scratch;
    ASSERT_TRUE(watcher_->poll(scratch)) << "the first poll takes the newest draw over";
    EXPECT_EQ(newestDrawCalls(server), 1);

    // Due again with the same issue: the empty answer cannot tell, so the full request is made.
    clock_.setUnixSeconds(std::max(watcher_->nextDrawTime(), clock_.unixSeconds() + draws::kPollGateSeconds));
    // False because the newest draw is the one already held; the request count below shows that it
    // was nevertheless fetched.
    EXPECT_FALSE(watcher_->poll(scratch));
    EXPECT_EQ(newestDrawCalls(server), 2);
}

TEST_F(DrawWatcherTest, APollWhileAnotherIsUnderWayReturnsAtOnce) {
    ServerProcess server(testsupport::quietServer());
    HoldingClock callClock;
    connect(server, callClock);
    ServerApi otherApi(server.deploy());
    ASSERT_TRUE(otherApi.connect(server.baseUrl() + "/", 1011));
    // Another watcher, with a clock well past any gate: only the busy flag can hold it back.
    clocks::ManualClock later(clock_.unixSeconds() + 3600);
    DrawWatcher other(otherApi, calendarOf(server), later);
    const int before = latestIssueRequests(server);

    DrawPair first;
    bool firstTookOver = false;
    callClock.holdNextReader();
    std::thread polling([&] { firstTookOver = watcher_->poll(first); });
    EXPECT_TRUE(testsupport::waitUntil([&] { return callClock.holding(); }));
    EXPECT_TRUE(DrawWatcher::pollBusy());
    DrawPair second;
    EXPECT_FALSE(other.poll(second));
    callClock.letGo();
    polling.join();
    EXPECT_TRUE(firstTookOver);
    EXPECT_EQ(second, DrawPair{});
    EXPECT_EQ(latestIssueRequests(server), before + 1);
    EXPECT_FALSE(DrawWatcher::pollBusy());
}

TEST_F(DrawWatcherTest, DrawsMissedBeforeANewOneComeFirstOldestFirst) {
    ServerProcess server(testsupport::quietServer());
    connect(server);
    for (int draw = 0; draw < 4; ++draw) {
        ASSERT_TRUE(testsupport::drawNow(server));
    }
    // Newest first: 0 is the fourth new draw, 4 the newest draw before them.
    const std::vector<DrawRecord> drawn = testsupport::newestDraws(server, 60);
    ASSERT_EQ(drawn.size(), 60u);
    // Both bounds are included, hence the + 1 on the end iterator. For (0, 3) it copies draws 0,
    // 1, 2, 3 and returns them as 3, 2, 1, 0. The largest index used is kCatchUpDraws - 1, which
    // must lie within the 60 draws fetched.
    const auto oldestFirst = [&](size_t newest, size_t oldest) {
        std::vector<DrawRecord> records(drawn.begin() + static_cast<ptrdiff_t>(newest),
                                        drawn.begin() + static_cast<ptrdiff_t>(oldest) + 1);
        std::reverse(records.begin(), records.end());
        return records;
    };
    // An issue 60 before the newest: more missing than the recent draws reach back to.
    const draws::LotteryCalendar calendar = calendarOf(server);
    const auto newest = calendar.issueFromNumber(drawn[0].issueNumber());
    ASSERT_TRUE(newest);
    DrawRecord longAgo;
    // Of the 60 fetched draws the oldest is 59 issues back, so this one lies just beyond them. The
    // calendar does the step because it may cross midnight. Date and sequence alone are enough to
    // place the held draw.
    longAgo.date = calendar.advancedBy(*newest, -60).dateText();
    longAgo.sequence = calendar.advancedBy(*newest, -60).sequenceText();

    struct Case {
        const char* what;
        DrawRecord held;
        DrawRecord arrived;
        std::vector<DrawRecord> taken;
        int requests;
    };
    // In "drawn again since" the server already has draws 0 and 1, newer than the arrived draw 2.
    // They must be left out, so only 3 and 2 are taken. Without a gap, or with nothing held, no
    // request is spent.
    const Case cases[] = {
        {"no gap", drawn[1], drawn[0], {drawn[0]}, 0},
        {"nothing held", DrawRecord{}, drawn[0], {drawn[0]}, 0},
        {"three missed", drawn[4], drawn[0], oldestFirst(0, 3), 1},
        {"drawn again since", drawn[4], drawn[2], oldestFirst(2, 3), 1},
        {"more than the recent draws", longAgo, drawn[0], oldestFirst(0, draws::kCatchUpDraws - 1), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counts keep growing over the cases, so only the difference belongs to this one.
        const int before = recentDrawCalls(server);
        EXPECT_EQ(watcher_->drawsToTake(c.held, c.arrived), c.taken);
        EXPECT_EQ(recentDrawCalls(server) - before, c.requests);
    }

    // The recent draws cannot be had: the new draw alone, nothing lost.
    ASSERT_TRUE(testsupport::setNetworkCut(server, true));
    EXPECT_EQ(watcher_->drawsToTake(drawn[4], drawn[0]), std::vector<DrawRecord>{drawn[0]});
}

} // namespace
