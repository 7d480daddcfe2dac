/*
 * Drives a PlanManager with hand-made draws and checks how a plan's rows open, stay pending,
 * settle as Hit or Miss and give way to the next row. Tests on the shared fixture open a row,
 * overwrite its forecast so that the verdict is known, feed draws through processDraw and read the
 * rows back. The order matters: a forecast has to be set after its row opens and before the draw
 * that judges it. The remaining tests check the sequence, splitting and counting helpers alone,
 * and replay generated histories to see that rows settle inside their windows.
 */
#include "plans/plan_manager.h"
#include "plans/plan_replay.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace plans {
namespace {

// Must not be 0: processDraw accepts a salt of 0 but then opens and settles nothing.
constexpr int32_t kSalt = 1000;

// The last three characters are the sequence, so "5" is read as 5 and padded to 007. A sum above
// 120 becomes 001 however far it overshoots: 119 + 3 = 122 gives 001. An offset of 0 leaves 000
// alone, so the lower end is not pulled up to 001.
TEST(IssueSequence, CountsOnAndWrapsAfter120) {
    struct Case {
        const char* issue;
        int32_t offset;
        const char* expected;
    };
    const Case cases[] = {
        {"20170204053", 0, "053"}, {"20170204053", 1, "054"},
        {"20170204052", 3, "055"}, {"20170204119", 1, "120"},
        {"20170204120", 1, "001"}, {"20170204119", 3, "001"}, // not 002
        {"20170204118", 3, "001"}, {"20170204009", 1, "010"},
        {"20170204099", 1, "100"}, {"5", 2, "007"},
        {"20170204000", 0, "000"}, {"2017020405３", 0, "053"}, // characters, not bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlanManager().issueSeq(c.issue, c.offset), c.expected) << c.issue << " + " << c.offset;
    }
}

// setIssuesPerDay moves the wrap: with 59, 058 + 3 = 61 becomes 001. reset() brings the default
// back, so 059 + 1 is 060 again.
TEST(IssueSequence, WrapsAfterTheManagersIssueCount) {
    PlanManager manager;
    manager.setIssuesPerDay(59);
    EXPECT_EQ(manager.issueSeq("20190709058", 1), "059");
    EXPECT_EQ(manager.issueSeq("20190709059", 1), "001");
    EXPECT_EQ(manager.issueSeq("20190709058", 3), "001");
    manager.reset();
    EXPECT_EQ(manager.issueSeq("20190709059", 1), "060");
}

// A wrong length returns false and leaves the output array as it was. Length is counted in
// characters: the full-width zero takes several bytes in UTF-8 but fills a single element.
TEST(PlanSplitDraw, TakesExactlyFiveCharacters) {
    DrawDigits digits;
    EXPECT_TRUE(PlanManager::splitDraw("06738", digits));
    EXPECT_EQ(digits, (DrawDigits{"0", "6", "7", "3", "8"}));
    for (const char* bad : {"", "0673", "067381"}) {
        DrawDigits untouched = digits;
        EXPECT_FALSE(PlanManager::splitDraw(bad, untouched)) << bad;
        EXPECT_EQ(untouched, digits);
    }
    EXPECT_TRUE(PlanManager::splitDraw("０6738", digits));
    EXPECT_EQ(digits[0], "０");
}

// A 五星独胆 plan whose open row's forecast the test sets, so that the real judgement hits a draw
// holding that digit and misses one without it.
class PlanProgression : public ::testing::Test {
protected:
    // With the reset off, rows pile up and can be read by index; the tests of the reset turn it on
    // themselves.
    void SetUp() override {
        manager.setResetAfterMisses(false);
        manager.addPlanByName("五星独胆", "五星独胆", 0);
    }
    // planAt counts plans from 1. The pointer is not checked, so the plan added in SetUp has to
    // stay in place.
    Plan& plan() { return *manager.planAt(1); }
    // Rows Miss, Hit and an open row covering 053 to 055 whose forecast 9 misses 11111 and 22222.
    void missHitAndAnOpenRow() {
        // Cleared first because a test may call this more than once on the same plan.
        plan().rows.clear();
        manager.openRow(plan(), "20170204049", 1);
        manager.openRow(plan(), "20170204050", 1);
        manager.openRow(plan(), "20170204052", 1);
        // The states are written directly, not earned by draws, so these two rows hold no settled
        // draw. That is enough for the reset, which goes by the states of the last rows.
        plan().rows[0].state = RowState::Miss;
        plan().rows[1].state = RowState::Hit;
        forecastOpenRow("9");
    }
    // at() throws for a missing row, which gtest reports as a failure; operator[] would be
    // undefined behaviour.
    const PlanRow& row(size_t i) { return plan().rows.at(i); }
    // Needs at least one row. A row that processDraw opens gets a generated forecast, so a test
    // that depends on the next verdict has to set it again.
    void forecastOpenRow(const char* forecast) { plan().rows.back().forecast = forecast; }
    // A failed ASSERT_TRUE leaves this helper but not the calling test. The date is fixed, so
    // tests that cross midnight call processDraw themselves.
    void settle(const char* sequence, const char* draw) {
        ASSERT_TRUE(manager.processDraw(std::string("20170204") + sequence, draw, kSalt));
    }

    PlanManager manager;
};

// The window is 053 to 055. 11111 and 22222 lack the 9, so each is noted in settledSeq and
// settledDraw while the state stays Pending. 33333 falls on the last issue, which makes the row a
// Miss and opens the next one at 056.
TEST_F(PlanProgression, AMissStaysOpenUntilTheLastIssueOfItsWindow) {
    manager.openRow(plan(), "20170204052", 1);
    EXPECT_EQ(row(0).firstSeq, "053");
    EXPECT_EQ(row(0).lastSeq, "055");
    forecastOpenRow("9");
    settle("053", "11111");
    settle("054", "22222");
    ASSERT_EQ(plan().rows.size(), 1u);
    EXPECT_EQ(row(0).state, RowState::Pending);
    EXPECT_EQ(row(0).settledSeq, "054");
    EXPECT_EQ(row(0).settledDraw, "22222");
    settle("055", "33333");
    ASSERT_EQ(plan().rows.size(), 2u);
    EXPECT_EQ(row(0).state, RowState::Miss);
    EXPECT_EQ(row(0).settledSeq, "055");
    EXPECT_EQ(row(1).firstSeq, "056");
    EXPECT_EQ(row(1).lastSeq, "058");
    EXPECT_EQ(row(1).state, RowState::Pending);
    EXPECT_EQ(row(1).settledSeq, "");
}

// 11119 holds the 9 one issue before the window ends. The next window follows the hit and not the
// old window's end, so it starts at 055 instead of 056.
TEST_F(PlanProgression, AHitClosesTheRowAtOnce) {
    manager.openRow(plan(), "20170204052", 1);
    forecastOpenRow("9");
    settle("053", "11111");
    settle("054", "11119");
    ASSERT_EQ(plan().rows.size(), 2u);
    EXPECT_EQ(row(0).state, RowState::Hit);
    EXPECT_EQ(row(0).settledSeq, "054");
    EXPECT_EQ(row(0).settledDraw, "11119");
    EXPECT_EQ(row(1).firstSeq, "055");
    EXPECT_EQ(row(1).lastSeq, "057");
}

// With no row open, processDraw opens one at the draw's own issue and judges it against that same
// draw. The day's 001 therefore starts at 001, with no step back to an earlier issue.
TEST_F(PlanProgression, TheFirstRowCoversTheIssueBeingSettled) {
    settle("053", "06738");
    ASSERT_GE(plan().rows.size(), 1u);
    EXPECT_EQ(row(0).firstSeq, "053");
    EXPECT_EQ(row(0).lastSeq, "055");
    EXPECT_EQ(row(0).settledSeq, "053"); // checked at once

    PlanManager dayStart;
    dayStart.addPlanByName("五星独胆", "五星独胆", 0);
    dayStart.processDraw("20170205001", "06738", kSalt);
    EXPECT_EQ(dayStart.planAt(1)->rows.front().firstSeq, "001");
}

// Both ends are wrapped by the same rule: from 119 the first is 120 and the last 119 + 3 = 122,
// written 001. A window of three opened there covers just two issues.
TEST_F(PlanProgression, WindowsWrapAfterIssue120AsWritten) {
    manager.openRow(plan(), "20170204119", 1);
    EXPECT_EQ(row(0).firstSeq, "120");
    EXPECT_EQ(row(0).lastSeq, "001");
    plan().window = 1;
    manager.openRow(plan(), "20170204120", 1);
    EXPECT_EQ(row(1).firstSeq, "001");
    EXPECT_EQ(row(1).lastSeq, "001");
}

// Rows end with their window: a draw outside it ends the row on the last draw judged against it.
TEST_F(PlanProgression, ADrawPastTheWindowEndsTheRowAsAMissOnTheLastDrawItSaw) {
    manager.openRow(plan(), "20170204052", 1);
    forecastOpenRow("9");
    settle("053", "11111");
    settle("056", "22222"); // 054 and 055 never came
    // The row of 056 has a generated forecast that 22222 may hit, which would append a third row,
    // so just the lower bound is fixed.
    ASSERT_GE(plan().rows.size(), 2u);
    EXPECT_EQ(row(0).state, RowState::Miss);
    EXPECT_EQ(row(0).settledSeq, "053");
    EXPECT_EQ(row(0).settledDraw, "11111");
    // The draw is settled as a plan's first draw is: a new window starting at its own issue.
    EXPECT_EQ(row(1).firstSeq, "056");
    EXPECT_EQ(row(1).lastSeq, "058");
    EXPECT_EQ(row(1).settledSeq, "056");
    EXPECT_EQ(row(1).settledDraw, "22222");
}

// The row of 053 to 055 has no last draw to settle on, so it is removed instead of being counted
// as a miss. The closed Hit before it stays, which puts the row of 056 at index 1.
TEST_F(PlanProgression, ARowThatNoDrawWasJudgedAgainstIsDropped) {
    manager.openRow(plan(), "20170204049", 1);
    plan().rows.back().state = RowState::Hit;
    manager.openRow(plan(), "20170204052", 1);
    settle("056", "22222");
    ASSERT_GE(plan().rows.size(), 2u);
    EXPECT_EQ(row(0).state, RowState::Hit);
    EXPECT_EQ(row(1).firstSeq, "056");
    EXPECT_EQ(row(1).settledSeq, "056");
}

// With 59 issues, 058 plus two more wraps to 001, so the first sequence is greater than the last.
// 059 and 001 are inside this window and 002 is outside it.
TEST_F(PlanProgression, WindowsGoRoundFromTheDaysLastIssueToTheFirst) {
    manager.setIssuesPerDay(59);
    manager.openRow(plan(), "20190709057", 1);
    ASSERT_EQ(row(0).firstSeq, "058");
    ASSERT_EQ(row(0).lastSeq, "001");
    forecastOpenRow("9");
    settle("059", "11111");
    ASSERT_EQ(plan().rows.size(), 1u);
    ASSERT_TRUE(manager.processDraw("20190710001", "22222", kSalt)); // in the window: its last issue
    ASSERT_EQ(plan().rows.size(), 2u);
    EXPECT_EQ(row(0).state, RowState::Miss);
    EXPECT_EQ(row(0).settledSeq, "001");
    EXPECT_EQ(row(1).firstSeq, "002");

    // The same window, left by a draw after it: 002 is not in 058 to 001.
    plan().rows.clear();
    manager.openRow(plan(), "20190709057", 1);
    forecastOpenRow("9");
    settle("059", "11111");
    ASSERT_TRUE(manager.processDraw("20190710002", "22222", kSalt));
    EXPECT_EQ(row(0).state, RowState::Miss);
    EXPECT_EQ(row(0).settledSeq, "059");
    EXPECT_EQ(row(1).firstSeq, "002");
}

// 055 never arrives, so the miss is established by 057 lying outside the window. The reset has to
// come after the old row is closed and before the row of 057 opens, or that row would not be the
// first.
TEST_F(PlanProgression, ARowEndedOutsideItsWindowCountsTowardsTheResetAfterMisses) {
    manager.setResetAfterMisses(true);
    missHitAndAnOpenRow();
    settle("053", "11111");
    settle("057", "22222");
    // Miss, Hit, Miss: the plan starts again with the row of 057.
    ASSERT_GE(plan().rows.size(), 1u);
    EXPECT_EQ(row(0).firstSeq, "057");
    EXPECT_EQ(row(0).settledSeq, "057");
}

// A true result does not prove that a row was settled: salt 0 returns true and leaves the rows
// empty. A draw that is not five characters long returns false.
TEST_F(PlanProgression, NothingChangesForSaltZeroOrABadDraw) {
    EXPECT_TRUE(manager.processDraw("20170204053", "06738", 0));
    EXPECT_TRUE(plan().rows.empty());
    for (const char* bad : {"0673", "067381", ""}) {
        EXPECT_FALSE(manager.processDraw("20170204053", bad, kSalt)) << bad;
    }
    EXPECT_TRUE(plan().rows.empty());
}

// The rows start at 051, 052 and 053. The limit is applied as a row opens, so the third pushes out
// 051.
TEST_F(PlanProgression, MaxRowsDropsTheOldestRow) {
    manager.setMaxRows(2);
    manager.openRow(plan(), "20170204050", 1);
    manager.openRow(plan(), "20170204051", 1);
    manager.openRow(plan(), "20170204052", 1);
    ASSERT_EQ(plan().rows.size(), 2u);
    EXPECT_EQ(row(0).firstSeq, "052");
    EXPECT_EQ(row(1).firstSeq, "053");
}

// The same three draws run under both settings and end with Miss, Hit, Miss. With the reset on,
// all three rows go and 056 stands alone; with it off, 056 is appended as the fourth row.
TEST_F(PlanProgression, TwoMissesAmongTheLastThreeRowsClearThePlanWhenAsked) {
    for (const bool resetAfterMisses : {true, false}) {
        manager.setResetAfterMisses(resetAfterMisses);
        missHitAndAnOpenRow();
        settle("053", "11111");
        settle("054", "11111");
        settle("055", "11111"); // the open row expires as a miss
        if (resetAfterMisses) {
            ASSERT_EQ(plan().rows.size(), 1u);
            EXPECT_EQ(row(0).firstSeq, "056");
            EXPECT_EQ(row(0).state, RowState::Pending);
        } else {
            ASSERT_EQ(plan().rows.size(), 4u);
            EXPECT_EQ(row(2).state, RowState::Miss);
            EXPECT_EQ(row(3).firstSeq, "056");
        }
    }
}

// `days` days of N draws from 2019-07-09 on, newest first, without the draws whose place (0 for the first
// day's 001) is in `skipped`; results and seedBases from a fixed generator.
std::vector<draws::DrawRecord> historyNewestFirst(int32_t issuesPerDay, int32_t days,
                                                  const std::set<int32_t>& skipped) {
    // A fixed seed and mt19937, whose output the C++ standard prescribes, repeat the same history
    // on each run.
    std::mt19937 random(709);
    std::vector<draws::DrawRecord> draws;
    for (int32_t place = 0; place < days * issuesPerDay; ++place) {
        char result[16];
        std::snprintf(result, sizeof result, "%05u", static_cast<unsigned>(random() % 100000));
        char sequence[16];
        // Places count from 0 and sequences from 1: with 59 issues, place 58 is 059 and place 59
        // is the next day's 001.
        std::snprintf(sequence, sizeof sequence, "%03d", place % issuesPerDay + 1);
        // The result has already been taken from the generator, but a skipped draw takes no
        // seedBase. Histories with different gaps therefore also differ in the results after the
        // first gap.
        if (!skipped.contains(place)) {
            // The day is added to the date as a plain number, which holds while the month lasts:
            // three days give 20190709 to 20190711.
            draws.insert(draws.begin(),
                         draws::DrawRecord{.date = std::to_string(20190709 + place / issuesPerDay),
                                           .sequence = sequence,
                                           .result = result,
                                           .seedBase = static_cast<int32_t>(1 + random() % 1000000)});
        }
    }
    return draws;
}

// A window that goes round midnight is two ranges joined: for 058 to 001, 059 and 001 pass and 002
// fails. settledSeq must not be empty, since std::stoi throws on an empty string.
bool settledWithinWindow(const PlanRow& row) {
    const int first = std::stoi(row.firstSeq);
    const int last = std::stoi(row.lastSeq);
    const int settled = std::stoi(row.settledSeq);
    return first <= last ? settled >= first && settled <= last : settled >= first || settled <= last;
}

TEST(RowsEndWithTheirWindow, InShortDaysAndAfterSkippedDraws) {
    const struct {
        int32_t issuesPerDay;
        // Places counted from 0 over the whole history: with 120 issues, 118, 119 and 120 are the
        // first day's 119 and 120 and the second day's 001.
        std::set<int32_t> skipped;
    } histories[] = {
        {59, {}},
        {59, {57, 58, 59 + 30}}, // the first day's 058 and 059, the second day's 031
        {120, {52}},             // the first day's 053
        {120, {118, 119, 120}},  // across midnight
    };
    for (const auto& history : histories) {
        const auto draws = historyNewestFirst(history.issuesPerDay, 3, history.skipped);
        for (const int32_t window : {1, 2, 3, 5}) {
            const PlanSettings settings{.planNames = {"五星独胆", "后二单式50注", "后三组六复式"},
                                        .window = window,
                                        .issuesPerDay = history.issuesPerDay};
            PlanManager manager;
            replayPlans(manager, settings, draws);
            for (const Plan& plan : manager.plans()) {
                // Without rows the loop below would check nothing and still pass.
                ASSERT_FALSE(plan.rows.empty());
                for (size_t i = 0; i < plan.rows.size(); ++i) {
                    const PlanRow& row = plan.rows[i];
                    SCOPED_TRACE(plan.name + ", N " + std::to_string(history.issuesPerDay) + ", window " +
                                 std::to_string(window) + ", row " + row.firstSeq + "→" + row.lastSeq);
                    // Comparing the two conditions checks both directions: the last row must be
                    // open and the rows before it closed.
                    EXPECT_EQ(row.state == RowState::Pending, i + 1 == plan.rows.size());
                    // The open last row may not have met a draw yet, and an empty settledSeq
                    // cannot be parsed.
                    if (!row.settledSeq.empty()) {
                        EXPECT_TRUE(settledWithinWindow(row)) << "settled at " << row.settledSeq;
                    }
                }
            }
        }
    }
}

// The walk covers at most span rows from the newest back, and a Pending row takes up a place: in
// M, M, H, P a span of 3 reaches one miss. With consecutive set, a row in another state breaks the
// run.
TEST(CountRecentStates, WalksTheLastRowsBackwards) {
    struct Case {
        std::vector<RowState> states; // oldest first
        RowState state;
        int32_t span, needed;
        bool consecutive, expected;
    };
    constexpr RowState H = RowState::Hit, M = RowState::Miss, P = RowState::Pending;
    const Case cases[] = {
        {{H, M}, M, 2, 2, true, false},
        {{M, M}, M, 2, 2, true, true},
        {{M}, M, 2, 2, true, false},       // fewer rows than needed
        {{M, H, M}, M, 3, 2, false, true}, // not consecutive: the hit is stepped over
        {{M, H, M}, M, 3, 2, true, false},
        {{M, M, H, P}, M, 3, 2, false, false}, // the first miss is outside the span
        {{H, H, H, H, H}, H, 5, 5, true, true},
    };
    for (const Case& c : cases) {
        Plan plan;
        for (const RowState s : c.states) {
            plan.rows.push_back(PlanRow{.state = s});
        }
        EXPECT_EQ(PlanManager::countRecentStates(plan, c.state, c.span, c.needed, c.consecutive), c.expected)
            << c.states.size() << " rows, span " << c.span << ", needed " << c.needed;
    }
}

TEST(PlanForecasts, DependOnlyOnIssueSaltPlanNameAndKey) {
    // A new manager for each call shows that equal forecasts come from the arguments and not from
    // state left behind.
    auto openForecast = [](const char* key, int32_t salt, const char* issue) {
        PlanManager manager;
        manager.setPlanKey(key);
        manager.addPlanByName("后二单式50注", "后二单式50注", 0);
        manager.processDraw(issue, "06738", salt);
        // front() and not back(): 06738 may hit the first row and append a second one with another
        // forecast. The string is returned as a copy, so it outlives the manager.
        return manager.planAt(1)->rows.front().forecast;
    };
    const std::string forecast = openForecast("", kSalt, "20170204053");
    EXPECT_EQ(openForecast("", kSalt, "20170204053"), forecast);
    EXPECT_EQ(openForecast("", kSalt, "20170205053"), forecast); // only the sequence counts
    EXPECT_NE(openForecast("", kSalt + 1, "20170204053"), forecast);
    EXPECT_NE(openForecast("", kSalt, "20170204054"), forecast);
    EXPECT_NE(openForecast("计划", kSalt, "20170204053"), forecast);
    // keySeed + sequence + salt: a key seed of 684322560 is made up by a salt lowered by as much.
    EXPECT_EQ(openForecast("计划", kSalt - 684322560, "20170204053"), forecast);
}

} // namespace
} // namespace plans
