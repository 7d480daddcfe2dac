// The draw maker and its store, on a clock the test turns.

#include "clock/clock.h"
#include "draws/draw_file.h"
#include "draws/timetable.h"
#include "server/lottery/lottery.h"
#include "server/protocol/forecast_maker.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace {

using server::Lottery;
using server::LotterySettings;

// 2026-03-10 10:03:00 in UTC+8: issue 024 (10:00) is the latest, 025 is due at 10:10.
constexpr int64_t kMorning = 1'773'108'180;

class LotteryTest : public testing::Test {
protected:
    std::unique_ptr<Lottery> open(const LotterySettings& settings = {}) {
        auto lottery = Lottery::open(database, settings, clock);
        EXPECT_TRUE(lottery) << lottery.error();
        return lottery ? std::move(*lottery) : nullptr;
    }
    static std::vector<draws::DrawRecord> all(const Lottery& lottery) {
        const auto draws = lottery.draws().newest(1'000'000);
        EXPECT_TRUE(draws) << draws.error();
        return draws ? server::recordsOf(*draws) : std::vector<draws::DrawRecord>{};
    }

    testsupport::TempDir directory;
    std::string database = directory.file("lottery.db");
    clocks::ManualClock clock{kMorning};
};

TEST_F(LotteryTest, FirstStartMakesAWeekOfWellFormedHistory) {
    auto lottery = open();
    const auto draws = all(*lottery);
    // Seven whole days, and today's 001 to 024.
    ASSERT_EQ(draws.size(), 7u * 120 + 24);
    EXPECT_EQ(draws.front().issueNumber(), "20260310024");
    EXPECT_EQ(draws.back().issueNumber(), "20260303001");
    EXPECT_EQ(draws.front().time, "2026-03-10 10:00:00");
    EXPECT_EQ(draws[24].time, "2026-03-10 00:00:00"); // 120 of the day before, drawn at midnight
    for (const auto& draw : draws) {
        ASSERT_EQ(draw.result.size(), 5u);
        ASSERT_EQ(draw.result.find_first_not_of("0123456789"), std::string::npos);
        ASSERT_GT(draw.seedBase, 0);
    }

    const auto snapshot = lottery->current();
    EXPECT_EQ(snapshot->pair.latest, draws.front());
    EXPECT_EQ(snapshot->previous, draws[1]);
    EXPECT_EQ(snapshot->pair.next.issueNumber(), "20260310025");
    EXPECT_EQ(snapshot->pair.next.time, "2026-03-10 10:10:00");
}

TEST_F(LotteryTest, MakesEachDrawWhenItFallsDue) {
    auto lottery = open();
    const int64_t due = lottery->current()->nextDueUnix;
    clock.setUnixSeconds(due - 1);
    lottery->tick();
    EXPECT_EQ(lottery->current()->pair.latest.sequence, "024");
    clock.setUnixSeconds(due);
    EXPECT_EQ(lottery->current()->pair.latest.sequence, "024") << "draws are made on the tick, not on a read";
    lottery->tick();
    EXPECT_EQ(lottery->current()->pair.latest.sequence, "025");
    EXPECT_EQ(lottery->current()->pair.latest.time, "2026-03-10 10:10:00");
}

TEST_F(LotteryTest, RestartKeepsEveryDrawAndFillsInTheOnesThatFellDue) {
    std::vector<draws::DrawRecord> before;
    {
        auto lottery = open();
        before = all(*lottery);
    }
    clock.advanceSeconds(3 * 3600); // down until 13:03: 025 to 042 fell due
    auto lottery = open();
    const auto after = all(*lottery);
    ASSERT_EQ(after.size(), before.size() + 18);
    EXPECT_EQ(after.front().issueNumber(), "20260310042");
    EXPECT_EQ(after.front().time, "2026-03-10 13:00:00");
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin() + 18)) << "a stored draw changed";
}

TEST_F(LotteryTest, DrawNowMakesTheNextIssueAtOnceAndTheDailyTimesStay) {
    auto lottery = open();
    const auto drawn = lottery->drawNow();
    ASSERT_TRUE(drawn) << drawn.error();
    const auto snapshot = lottery->current();
    EXPECT_EQ(snapshot->pair.latest.issueNumber(), "20260310025");
    EXPECT_EQ(snapshot->pair.latest.time, "2026-03-10 10:03:00");
    EXPECT_EQ(snapshot->pair.next.time, "2026-03-10 10:20:00");
    EXPECT_EQ(snapshot->previous.sequence, "024");
    // At 10:10, 025's old time, nothing more is due.
    clock.setUnixSeconds(kMorning + 7 * 60);
    lottery->tick();
    EXPECT_EQ(lottery->current()->pair.latest.sequence, "025");
}

TEST_F(LotteryTest, DemonstrationPaceStartsWithEnoughHistoryAndResumesWhereItWas) {
    LotterySettings paced;
    paced.making.intervalSeconds = 3;
    {
        auto lottery = open(paced);
        const auto draws = all(*lottery);
        // Three whole days of history before today's first 60 issues.
        ASSERT_EQ(draws.size(), 3u * 120u + 60u);
        EXPECT_EQ(draws.front().issueNumber(), "20260310060");
        EXPECT_EQ(draws.back().issueNumber(), "20260307001");
        EXPECT_EQ(draws.front().time, "2026-03-10 10:03:00");
        EXPECT_EQ(draws[1].time, "2026-03-10 10:02:57");
        EXPECT_EQ(lottery->current()->pair.next.time, "2026-03-10 10:03:03");
    }
    clock.advanceSeconds(200 * 3); // down for 200 intervals: the count runs past 120 into the next date
    {
        auto lottery = open(paced);
        EXPECT_EQ(all(*lottery).size(), 3u * 120u + 260u);
        EXPECT_EQ(lottery->current()->pair.latest.issueNumber(), "20260312020");
        const auto drawn = lottery->drawNow();
        ASSERT_TRUE(drawn) << drawn.error();
        EXPECT_EQ(lottery->current()->nextDueUnix, clock.unixSeconds() + 3);
    }
    // Another pace continues after the newest issue.
    paced.making.intervalSeconds = 10;
    auto lottery = open(paced);
    EXPECT_EQ(lottery->current()->pair.latest.issueNumber(), "20260312021");
    EXPECT_EQ(lottery->current()->nextDueUnix, clock.unixSeconds() + 10);
    EXPECT_EQ(lottery->current()->pair.next.issueNumber(), "20260312022");
}

// The 2019 timetable: 00:30-03:10 and 07:30-23:50 every 20 minutes, 59 issues a day.
LotterySettings fiftyNineADay(int intervalSeconds) {
    LotterySettings settings;
    settings.making.intervalSeconds = intervalSeconds;
    settings.timetable = *draws::parseTimetable("00:30-03:10/20,07:30-23:50/20").timetable;
    return settings;
}

TEST_F(LotteryTest, TheDailyScheduleFollowsTheTimetable) {
    auto lottery = open(fiftyNineADay(0));
    const auto draws = all(*lottery);
    // At 10:03: seven whole days, then today's 001 to 017 (09:50); 018 is due at 10:10.
    ASSERT_EQ(draws.size(), 7u * 59 + 17);
    EXPECT_EQ(draws.front().issueNumber(), "20260310017");
    EXPECT_EQ(draws.front().time, "2026-03-10 09:50:00");
    EXPECT_EQ(draws[16].issueNumber(), "20260310001");
    EXPECT_EQ(draws[16].time, "2026-03-10 00:30:00");
    EXPECT_EQ(draws[17].issueNumber(), "20260309059");
    EXPECT_EQ(draws[17].time, "2026-03-09 23:50:00");
    EXPECT_EQ(lottery->current()->pair.next.issueNumber(), "20260310018");
    EXPECT_EQ(lottery->current()->pair.next.time, "2026-03-10 10:10:00");

    // Late in the day the next issue is the next day's first.
    clock.setUnixSeconds(kMorning + (23 * 60 + 55 - (10 * 60 + 3)) * 60);
    lottery->tick();
    EXPECT_EQ(lottery->current()->pair.latest.issueNumber(), "20260310059");
    EXPECT_EQ(lottery->current()->pair.next.issueNumber(), "20260311001");
    EXPECT_EQ(lottery->current()->pair.next.time, "2026-03-11 00:30:00");
}

TEST_F(LotteryTest, TheDemonstrationPaceWrapsAfterTheTimetablesIssueCount) {
    auto lottery = open(fiftyNineADay(3));
    const auto draws = all(*lottery);
    // Fewer than 60 issues a day: the first start draws today whole, its last issue now.
    ASSERT_EQ(draws.size(), 3u * 59 + 59);
    EXPECT_EQ(draws.front().issueNumber(), "20260310059");
    EXPECT_EQ(draws.back().issueNumber(), "20260307001");
    EXPECT_EQ(lottery->current()->pair.next.issueNumber(), "20260311001");
    EXPECT_EQ(lottery->current()->pair.next.time, "2026-03-10 10:03:03");
    clock.advanceSeconds(3);
    lottery->tick();
    EXPECT_EQ(lottery->current()->pair.latest.issueNumber(), "20260311001");
}

TEST_F(LotteryTest, AStoreAheadOfTheCalendarIsRefusedOnTheDailySchedule) {
    LotterySettings paced;
    paced.making.intervalSeconds = 3;
    ASSERT_TRUE(open(paced)); // its newest issue, 060, is due at 15:00 on the daily schedule; now is 10:03
    const auto refused = Lottery::open(database, {}, clock);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find(database), std::string::npos) << refused.error();
    EXPECT_NE(refused.error().find("--interval"), std::string::npos) << refused.error();
}

TEST_F(LotteryTest, DrawsOfOneDateNewestFirst) {
    auto lottery = open();
    const auto day = lottery->draws().ofDate("20260309");
    ASSERT_TRUE(day) << day.error();
    ASSERT_EQ(day->size(), 120u);
    EXPECT_EQ(day->front().draw.sequence, "120");
    EXPECT_EQ(day->back().draw.sequence, "001");
    const auto none = lottery->draws().ofDate("20200101");
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->empty());
}

TEST_F(LotteryTest, AFileThatIsNotADatabaseIsAClearError) {
    testsupport::writeFile(database, std::string(4096, 'x'));
    const auto refused = Lottery::open(database, {}, clock);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find(database), std::string::npos) << refused.error();
}

draws::DrawRecord drawOf(const std::string& issue, const std::string& result) {
    return draws::DrawRecord{issue.substr(0, 8), issue.substr(8),
                             issue.substr(0, 4) + "-" + issue.substr(4, 2) + "-" + issue.substr(6, 2) +
                                 " 10:00:00",
                             result, draws::derivedSeedBase(issue)};
}

// What another process (lottery-server import) stores.
void storeElsewhere(const std::string& database, const std::vector<draws::DrawRecord>& records) {
    auto importer = server::DrawStore::open(database);
    ASSERT_TRUE(importer) << importer.error();
    std::vector<server::StoredDraw> stored;
    for (const auto& record : records) {
        stored.push_back(server::StoredDraw{record, {server::DrawOrigin::Imported, "file.csv"}});
    }
    const auto results = (*importer)->insertNew(stored, true);
    ASSERT_TRUE(results) << results.error();
}

// A relay: no draw is made, however late; draws from outside become the newest at once, whether this
// lottery admits them or another process stores them.
TEST_F(LotteryTest, ALotteryThatMakesNoDrawsServesTheDrawsFromOutside) {
    LotterySettings outside;
    outside.mode = server::LotteryMode::Relays;
    outside.relay.sourceNames = {"http://upstream/feed.json"};
    auto lottery = open(outside);
    EXPECT_TRUE(all(*lottery).empty());
    EXPECT_TRUE(lottery->current()->pair.latest.date.empty());
    EXPECT_EQ(lottery->current()->pair.next.issueNumber(), "20260310025"); // the calendar's next
    EXPECT_FALSE(lottery->drawNow());
    EXPECT_EQ(lottery->secondsLate(), 3 * 60) << "024 fell due at 10:00";
    EXPECT_LE(lottery->relayWaitMs(), 0);

    auto admission = lottery->admitAnswer(
        0, draws::feedRowsOf({drawOf("20260310023", "11111"), drawOf("20260310024", "22222")}));
    ASSERT_TRUE(admission) << admission.error();
    EXPECT_EQ(admission->admittedCount(), 2u);
    EXPECT_EQ(lottery->current()->pair.latest, drawOf("20260310024", "22222"));
    EXPECT_EQ(lottery->current()->previous, drawOf("20260310023", "11111"));
    EXPECT_EQ(lottery->secondsLate(), 0);
    EXPECT_EQ(lottery->relayWaitMs(), 7 * 60 * 1000) << "025 is due at 10:10";
    clock.advanceSeconds(3600); // 025 to 030 are overdue: the clients keep seeing 024
    lottery->tick();
    EXPECT_EQ(lottery->current()->pair.latest.sequence, "024");
    EXPECT_EQ(lottery->current()->pair.next.issueNumber(), "20260310025");
    EXPECT_EQ(lottery->current()->pair.next.time, "2026-03-10 10:10:00");
    EXPECT_EQ(lottery->secondsLate(), 3600 - 7 * 60);

    // Same result again: nothing new; another result: that row set aside, the rest of the answer in.
    admission = lottery->admitAnswer(0, draws::feedRowsOf({drawOf("20260310024", "22222")}));
    ASSERT_TRUE(admission) << admission.error();
    EXPECT_EQ(admission->admittedCount(), 0u);
    EXPECT_EQ(admission->alreadyStored, 1u);
    admission = lottery->admitAnswer(
        0, draws::feedRowsOf({drawOf("20260310025", "33333"), drawOf("20260310023", "99999")}));
    ASSERT_TRUE(admission) << admission.error();
    EXPECT_EQ(admission->admittedCount(), 1u);
    ASSERT_EQ(admission->refused.size(), 1u);
    EXPECT_EQ(admission->refused[0].cause, server::Refusal::Contradiction);
    EXPECT_EQ(admission->refused[0].detail, "11111");
    EXPECT_EQ(all(*lottery).size(), 3u);

    // Another connection, as lottery-server import: seen once the lottery looks.
    storeElsewhere(database, {drawOf("20260310026", "44444")});
    EXPECT_EQ(lottery->current()->pair.latest.sequence, "025");
    lottery->tick();
    EXPECT_EQ(lottery->current()->pair.latest, drawOf("20260310026", "44444"));
    EXPECT_EQ(lottery->current()->pair.next.issueNumber(), "20260310027");
}

// A row stored ahead of its time (by a server before the door) stays out of sight until it is due.
TEST_F(LotteryTest, ARowStoredAheadOfItsTimeIsShownWhenItFallsDue) {
    storeElsewhere(database, {drawOf("20260310023", "11111"), drawOf("20261231001", "99999")});
    LotterySettings outside;
    outside.mode = server::LotteryMode::Relays;
    outside.relay.sourceNames = {"http://upstream/feed.json"};
    auto lottery = open(outside);
    EXPECT_EQ(lottery->current()->pair.latest.issueNumber(), "20260310023");
    EXPECT_EQ(all(*lottery).size(), 1u);
    clock.setUnixSeconds(clock.unixSeconds() + 300 * 86400);
    lottery->tick();
    EXPECT_EQ(lottery->current()->pair.latest.issueNumber(), "20261231001");
}

// A generating lottery shows the stored draw when another process stored its issue first.
TEST_F(LotteryTest, AnIssueStoredFromOutsideIsTheOneItShows) {
    auto lottery = open();
    storeElsewhere(database, {drawOf("20260310025", "12345")});
    clock.setUnixSeconds(lottery->current()->nextDueUnix);
    lottery->tick();
    EXPECT_EQ(lottery->current()->pair.latest, drawOf("20260310025", "12345"));
}

// Each forecast draws from a generator of its own, so the server makes them on its threads at once.
TEST_F(LotteryTest, ForecastsMadeOnSeveralThreadsAtOnceAreTheOnesMadeOneAtATime) {
    auto lottery = open();
    const std::vector<std::string> names = {"后一大小", "后二单式50注",   "前三复式5*5*5注", "五星独胆",
                                            "后一五码", "前中后组三复式", "后三组六复式",    "五星和值单双"};
    std::vector<std::string> alone;
    for (const std::string& name : names) {
        alone.push_back(server::ForecastMaker(*lottery).forecastFor(name));
    }
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        server::ForecastMaker maker(*lottery); // a fresh cache: every name is made anew
        std::vector<std::string> together(names.size());
        std::vector<std::thread> threads;
        for (size_t i = 0; i < names.size(); ++i) {
            threads.emplace_back([&, i] { together[i] = maker.forecastFor(names[i]); });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        ASSERT_EQ(together, alone) << "round " << round;
    }
}

} // namespace
