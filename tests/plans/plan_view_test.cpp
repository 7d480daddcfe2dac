/*
 * Checks the text shown for a plan and the view that keeps it current. Rows built by hand pin down
 * the line format and the statistics. The fixture then joins a PlanView to a manager, recent
 * draws, settings and a hand-set clock, and records what the view writes. Draws arrive singly
 * through onNewDraw or are replayed from the recent ones, and a second manager fed the same draws
 * and salts directly often gives the expected rows. The last tests cover setting plans up from
 * names, replaying a history, and forecasts staying the same whatever the newest result is.
 */
#include "plans/plan_statistics.h"
#include "plans/plan_view.h"
#include "plans/sure_digit_forecaster.h"

#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace plans {
namespace {

// Not 0, because the tick count becomes the salt of a draw without a seedBase, and a salt of 0
// settles nothing.
constexpr uint32_t kTicks = 4242;
// The leading percent sign closes the theoretical rate written just before it, so expected texts
// can be joined as rate and warning.
const std::string kRisk = "%\r\n彩票有风险，投注需谨慎！";

// The line of the theoretical rate, between the rate's "%" and the warning's.
std::string oddsLine(const std::string& rate) {
    return "%\r\n随机开奖的理论中奖率为" + rate;
}

// Fills PlanRow by position. Reordering its members would put values into the wrong fields, and
// the compiler would not notice where both are strings.
PlanRow settledRow(const char* first, const char* last, RowState state, const char* forecast, const char* seq,
                   const char* draw) {
    return PlanRow{first, last, state, forecast, seq, draw};
}

// Empty settledSeq and settledDraw mark a row that no draw has been judged against.
PlanRow openRow(const char* first, const char* last, const char* forecast) {
    return PlanRow{first, last, RowState::Pending, forecast, "", ""};
}

Plan planOf(const char* name, int32_t window, DisplayMode mode, std::deque<PlanRow> rows) {
    Plan plan;
    plan.name = name;
    plan.window = window;
    plan.displayMode = mode;
    plan.rows = std::move(rows);
    return plan;
}

// The end of a line depends on the state: the settled issue, its draw and 中 or 无, or 等开 while the
// row is pending. The issue shown is the one that settled the row, so the hit reads 054 although
// its window runs to 055. The key goes directly before the plan name.
TEST(RenderPlan, InlineRows) {
    const Plan plan =
        planOf("五星独胆", 3, DisplayMode::Inline,
               {settledRow("053", "055", RowState::Hit, "7", "054", "06738"),
                settledRow("055", "057", RowState::Miss, "1", "057", "22222"), openRow("058", "060", "3")});
    EXPECT_EQ(PlanManager::renderPlan(plan, ""), "053→055期 五星独胆【7】 054-06738→中\r\n"
                                                 "055→057期 五星独胆【1】 057-22222→无\r\n"
                                                 "058→060期 五星独胆【3】 等开\r\n");
    EXPECT_EQ(PlanManager::renderPlan(plan, "KEY"), "053→055期 KEY五星独胆【7】 054-06738→中\r\n"
                                                    "055→057期 KEY五星独胆【1】 057-22222→无\r\n"
                                                    "058→060期 KEY五星独胆【3】 等开\r\n");
}

// Rows leave out their forecast; the last row's follows once, after the blank lines, so the
// settled 07 38 58 does not appear. A window of one issue is written as a single sequence and not
// as a range. A plan without rows gives an empty text, without the blank lines.
TEST(RenderPlan, ListingRowsEndWithTheCurrentForecast) {
    const Plan plan = planOf("后二单式3注", 1, DisplayMode::Listing,
                             {settledRow("053", "053", RowState::Hit, "07 38 58 ", "053", "06738"),
                              openRow("054", "054", "01 02 03 ")});
    EXPECT_EQ(PlanManager::renderPlan(plan, ""), "053期 后二单式3注 053-06738→中\r\n"
                                                 "054期 后二单式3注 等开\r\n"
                                                 "\r\n"
                                                 "\r\n"
                                                 " 01 02 03 \r\n");
    EXPECT_EQ(PlanManager::renderPlan(planOf("后二单式3注", 1, DisplayMode::Listing, {}), ""), "");
    // A mode that is neither writes the window part alone.
    const Plan odd = planOf("x", 3, static_cast<DisplayMode>(0), {openRow("053", "055", "7")});
    EXPECT_EQ(PlanManager::renderPlan(odd, ""), "053→055期 ");
}

// The pending row counts towards the total: H, M, H, P is 2 of 4, so 50, and not 2 of 3.
TEST(PlanStatistics, CountRowsAndWriteTheRate) {
    constexpr RowState H = RowState::Hit, M = RowState::Miss, P = RowState::Pending;
    struct Case {
        std::vector<RowState> states;
        const char* line;
    };
    const Case cases[] = {
        {{H, M, H, P}, "当前计划统计：总计4期，中2期，挂1期，中奖率为50"},
        {{H, H, P}, "当前计划统计：总计3期，中2期，挂0期，中奖率为66.67"},
        {{M, M, P}, "当前计划统计：总计3期，中0期，挂2期，中奖率为0"},
        {{}, "当前计划统计：总计0期，中0期，挂0期，中奖率为0"},
    };
    for (const Case& c : cases) {
        Plan plan;
        for (const RowState s : c.states) {
            plan.rows.push_back(PlanRow{.state = s});
        }
        EXPECT_EQ(statisticsText(countRows(plan), "31.85"), c.line + oddsLine("31.85") + kRisk);
    }
    struct Rate {
        int32_t hits, total;
        const char* text;
    };
    // Percentages are rounded to two decimals and lose trailing zeros: 1 of 800 is 0.125 and
    // becomes 0.13, 1 of 801 is about 0.1248 and becomes 0.12. 1 of 20001 lies just under 0.005
    // and becomes 0. A total of 0 also gives 0 instead of a division by zero.
    const Rate rates[] = {{1, 1, "100"},    {1, 3, "33.33"},  {1, 8, "12.5"},  {1, 800, "0.13"}, // half up
                          {1, 801, "0.12"}, {7, 146, "4.79"}, {1, 20001, "0"}, {0, 0, "0"}};
    for (const Rate& r : rates) {
        EXPECT_EQ(hitRateText(r.hits, r.total), r.text) << r.hits << "/" << r.total;
    }
}

// The plan text box of the tests: keeps what the view wrote.
class RecordingTarget : public PlanTextTarget {
public:
    // Appends instead of overwriting, so tests can also count the writes and see that a refused
    // change adds none.
    void showPlanText(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// Results follow from the index alone, so equal calls give equal lists. Passing newestResult
// changes the front draw and nothing else, which the look-ahead test relies on; it needs a count
// of at least 1.
std::vector<draws::DrawRecord> drawsNewestFirst(size_t count, const char* newestResult = nullptr) {
    // Two days of 120 issues; the newest is the last issue generated.
    std::vector<draws::DrawRecord> draws;
    for (size_t i = 0; i < count; ++i) {
        // Index 119 is 120 on the first day and index 120 is 001 on the second. Beyond 240 draws,
        // issues would repeat, as there are just two dates.
        const size_t sequence = 1 + i % 120;
        draws::DrawRecord record;
        record.date = i < 120 ? "20170204" : "20170205";
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "%03zu", sequence);
        record.sequence = buffer;
        record.time = "2017-02-04 10:00:00";
        std::snprintf(buffer, sizeof buffer, "%05zu", (i * 7919 + 1234) % 100000);
        record.result = buffer;
        // Must not be 0, or the view would salt the draw with the tick count instead. The longest
        // list used here, 60 draws, reaches 6000180, far below the int32_t limit.
        record.seedBase = static_cast<int32_t>(100003 * (i + 1));
        draws.insert(draws.begin(), record);
    }
    if (newestResult) {
        draws.front().result = newestResult;
    }
    return draws;
}

class PlanViewTest : public ::testing::Test {
protected:
    // The view works on the fixture's own manager, recentDraws and settings, so a test may fill
    // them after construction. They are declared before the view so that they exist first and
    // outlive it.
    PlanViewTest() : view(manager, recentDraws, settings, ticks) { view.setTarget(&target, "后一大小"); }

    // Plans as the client keeps them: every row, no reset after misses.
    void setPlans(const char* names) { view.setPlans({.planNames = planNamesOf(names)}); }

    PlanManager manager;
    std::vector<draws::DrawRecord> recentDraws;
    PlanViewSettings settings;
    clocks::ManualClock ticks{0, kTicks};
    PlanView view;
    RecordingTarget target;
};

// The text is the rendered rows, a blank line and the statistics. The odds are the chance of at
// least one hit within the window: with one of two halves and three issues, 1 - 0.5^3 = 0.875. A
// plan name the manager does not hold is no error and gives zeros throughout.
TEST_F(PlanViewTest, RefreshWritesThePlanAndItsStatistics) {
    setPlans("后一大小");
    view.refresh();
    ASSERT_EQ(target.texts.size(), 1u);
    // Without rows the odds are those of the forecast of seed 0: one digit big or small, three issues.
    EXPECT_EQ(target.texts[0],
              "\r\n\r\n当前计划统计：总计0期，中0期，挂0期，中奖率为0" + oddsLine("87.5") + kRisk);

    manager.processDraw("20170204053", "06738", 1000);
    view.refresh();
    EXPECT_EQ(target.texts.back(), manager.renderPlanNamed("后一大小") + "\r\n\r\n" +
                                       statisticsText(countRows(*manager.planAt(1)), "87.5"));
    EXPECT_EQ(view.planText(), target.texts.back());

    view.setTarget(&target, "no such plan");
    view.refresh();
    EXPECT_EQ(target.texts.back(),
              "\r\n\r\n当前计划统计：总计0期，中0期，挂0期，中奖率为0" + oddsLine("0") + kRisk);
}

// A single digit misses all five places with a chance of 0.9^5 = 0.59049, so the odds with a
// window of one issue are 40.95. For the second plan the forecast is overwritten, which shows that
// the odds come from the open row and not from the plan's name.
TEST_F(PlanViewTest, TheOddsFollowTheWindowAndTheOpenRowsForecast) {
    setPlans("五星独胆 后一五码");
    view.setTarget(&target, "五星独胆");
    manager.setAllWindows(1);
    manager.processDraw("20170204053", "06738", 1000);
    EXPECT_TRUE(view.planText().ends_with(oddsLine("40.95") + kRisk)) << view.planText();

    view.setTarget(&target, "后一五码");
    manager.setAllWindows(2);
    manager.planAt(2)->rows.back().forecast = "12"; // two digits: 1 - 0.8^2
    EXPECT_TRUE(view.planText().ends_with(oddsLine("36") + kRisk)) << view.planText();
}

TEST_F(PlanViewTest, ANewDrawIsSaltedWithItsSeedBaseOrElseTheTickCount) {
    setPlans("后一大小");
    // Copied before the first draw, so both managers start alike. One then gets its draws through
    // the view and the other directly, with the salt the view should have chosen.
    PlanManager expected = manager;
    draws::DrawRecord record;
    record.date = "20170204";
    record.sequence = "053";
    record.result = "06738";
    record.seedBase = 77; // as a rebuild salts it
    view.onNewDraw(record);
    expected.processDraw("20170204053", "06738", 77);
    EXPECT_EQ(manager.planAt(1)->rows, expected.planAt(1)->rows);
    EXPECT_EQ(target.texts.size(), 1u);

    record.sequence = "054";
    record.seedBase = 0; // a draw without seedBase: the tick count
    view.onNewDraw(record);
    expected.processDraw("20170204054", "06738", static_cast<int32_t>(kTicks));
    EXPECT_EQ(manager.planAt(1)->rows, expected.planAt(1)->rows);

    const clocks::ManualClock zeroTicks;
    view.setClock(zeroTicks); // a tick count of 0 settles nothing
    record.sequence = "055";
    view.onNewDraw(record);
    // The expected manager was never given 055, so equal rows mean that the view's draw left no
    // trace.
    EXPECT_EQ(manager.planAt(1)->rows, expected.planAt(1)->rows);
}

// What the client notifies: the open row of the plan shown that a draw settled, as its plan text line.
TEST_F(PlanViewTest, ANewDrawNamesTheRowOfThePlanShownThatItSettled) {
    setPlans("五星独胆");
    view.setTarget(&target, "五星独胆");
    manager.setAllWindows(2);
    // The result is 06738 each time, so the forecast alone decides the outcome: 9 misses and 7
    // hits.
    const auto draw = [&](const char* sequence) {
        return view.onNewDraw({.date = "20170204", .sequence = sequence, .result = "06738", .seedBase = 1});
    };
    EXPECT_EQ(draw("053"), std::nullopt); // nothing was open
    // Replaces the row that 053 opened, whose generated forecast would leave the next outcomes
    // open.
    manager.planAt(1)->rows = {openRow("054", "055", "9")};
    EXPECT_EQ(draw("054"), std::nullopt); // missed, but its window goes on

    const auto missed = draw("055");
    ASSERT_TRUE(missed);
    EXPECT_EQ(missed->planName, "五星独胆");
    EXPECT_EQ(missed->state, RowState::Miss);
    EXPECT_EQ(missed->line, "054→055期 五星独胆【9】 055-06738→无");
    // The notice carries the line without its line break, which the plan text adds.
    EXPECT_NE(view.planText().find(missed->line + "\r\n"), std::string::npos);

    // The miss at 055 opened the row 056 to 057; its forecast is set before the draw so that it
    // hits on the window's first issue.
    manager.planAt(1)->rows.back().forecast = "7";
    const auto hit = draw("056");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->state, RowState::Hit);
    EXPECT_EQ(hit->line, "056→057期 五星独胆【7】 056-06738→中");

    view.setTarget(&target, "no such plan"); // rows of plans not shown settle silently
    // The hit at 056 opened 057 to 058, and 058 is the last issue of that window, so the draw does
    // close the row. The empty result comes from the plan shown not existing.
    EXPECT_EQ(draw("058"), std::nullopt);
}

TEST_F(PlanViewTest, RegenerateReplaysTheLatest50DrawsAsTheyHappened) {
    setPlans("后一大小 后二单式50注 五星独胆");
    recentDraws = drawsNewestFirst(60);
    manager.processDraw("20170203001", "12345", 5); // rows from before are dropped

    // Carries the row of the earlier draw along, so it has to be cleared by hand as regenerate
    // does. The window is set before the draws because a row fixes its last issue when it opens.
    PlanManager expected = manager;
    expected.clearRows();
    expected.setAllWindows(2);
    // Runs from the oldest of the 50 to the second newest. Counting from 50 down to 2 and indexing
    // with i - 1 keeps the unsigned counter from passing below zero.
    for (size_t i = 50; i >= 2; --i) {
        const draws::DrawRecord& d = recentDraws[i - 1];
        expected.processDraw(d.issueNumber(), d.result, d.seedBase);
    }
    expected.processDraw(recentDraws[0].issueNumber(), recentDraws[0].result, recentDraws[0].seedBase);

    view.regenerate(2);
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(manager.planAt(i)->window, 2);
        EXPECT_EQ(manager.planAt(i)->rows, expected.planAt(i)->rows) << manager.planNameAt(i);
    }
    // The oldest replayed draw is the 50th newest, sequence 011 of the first day.
    EXPECT_EQ(manager.planAt(1)->rows.front().firstSeq, "011");
    // One write for the whole replay, not one for each draw. The odds of 75 below follow from the
    // new window: 1 - 0.5^2.
    ASSERT_EQ(target.texts.size(), 1u);
    EXPECT_EQ(target.texts[0], expected.renderPlanNamed("后一大小") + "\r\n\r\n" +
                                   statisticsText(countRows(*expected.planAt(1)), "75"));
}

// Without draws the view still writes its text, with the new window already in the odds: one issue
// gives 50. With 4 draws, fewer than the replay's limit of 50, all of them are used.
TEST_F(PlanViewTest, RegenerateWithFewDrawsOrWindowOne) {
    setPlans("后一大小");
    view.regenerate(1);
    EXPECT_EQ(target.texts.back(),
              "\r\n\r\n当前计划统计：总计0期，中0期，挂0期，中奖率为0" + oddsLine("50") + kRisk);

    recentDraws = drawsNewestFirst(4);
    view.regenerate(1);
    const Plan& plan = *manager.planAt(1);
    EXPECT_EQ(plan.rows.front().firstSeq, "001"); // from the oldest held
    EXPECT_EQ(plan.rows.front().lastSeq, "001");
    // rfind with position 0 can match at the very start or not at all, so this tests how the text
    // begins.
    EXPECT_EQ(target.texts.back().rfind("001期 后一大小【", 0), 0u) << target.texts.back();
}

// The plan named after the base name and a count is removed and its successor appended, so 五星独胆
// moves up to place 2 and the new plan takes place 3. The count is checked before anything
// changes, so a refusal leaves the name, the plans and the text alone.
TEST_F(PlanViewTest, SetBetCountReplacesOnlyTheSingleBetPlan) {
    settings.betBaseName = "后二单式";
    settings.formulaPeriods = 2;
    recentDraws = drawsNewestFirst(10);
    setPlans("后一大小 后二单式25注 五星独胆");
    view.setTarget(&target, "后二单式25注");

    EXPECT_TRUE(view.setBetCount(50));
    EXPECT_EQ(view.planName(), "后二单式50注");
    ASSERT_EQ(manager.planCount(), 3);
    EXPECT_EQ(manager.planNameAt(1), "后一大小");
    EXPECT_EQ(manager.planNameAt(2), "五星独胆");
    EXPECT_EQ(manager.planNameAt(3), "后二单式50注");
    EXPECT_EQ(manager.planAt(3)->window, 2); // rebuilt with the period setting
    EXPECT_FALSE(manager.planAt(3)->rows.empty());
    EXPECT_EQ(target.texts.back(), view.planText());

    EXPECT_TRUE(view.setBetCount(50)); // the same count again: still one such plan
    EXPECT_EQ(manager.planCount(), 3);

    const size_t written = target.texts.size();
    EXPECT_FALSE(view.setBetCount(1000)); // 后二 holds 100 numbers: refused, nothing changes
    EXPECT_EQ(view.planName(), "后二单式50注");
    EXPECT_EQ(manager.planCount(), 3);
    EXPECT_EQ(target.texts.size(), written);
}

// Four names give three plans: 中三组六 is refused and leaves no gap. The double space and the line
// break produce no empty names.
TEST(AddPlansFromNames, SplitsAtSpacesAndLineBreaks) {
    PlanManager manager;
    addPlansFromNames(manager, "后一大小  五星独胆\r\n后二单式50注 中三组六", "", false);
    ASSERT_EQ(manager.planCount(), 3);
    EXPECT_EQ(manager.planNameAt(1), "后一大小");
    EXPECT_EQ(manager.planNameAt(2), "五星独胆");
    EXPECT_EQ(manager.planNameAt(3), "后二单式50注");

    // With the flag set, the names of the second list replace those of the first, paired by
    // position.
    PlanManager shown;
    addPlansFromNames(shown, "后一大小 后一单双", "大小计划\r\n单双计划", true);
    EXPECT_EQ(shown.planNameAt(1), "大小计划");
    EXPECT_EQ(shown.planNameAt(2), "单双计划");
}

TEST(PlanReplay, SetsThePlansUpAfreshThenSettlesTheDrawsOldestFirst) {
    PlanManager manager;
    addPlansFromNames(manager, "五星独胆", "", false);
    // Leaves a plan with rows behind, so that the checks below show the setup clearing it away.
    manager.processDraw("20170204001", "12345", 5);

    const PlanSettings settings{.planNames = {"后一大小", "中三组六复式", "后二单式50注"},
                                .window = 2,
                                .key = "计划",
                                .maxRows = 4,
                                .resetAfterMisses = true,
                                .issuesPerDay = 59};
    setUpPlans(manager, settings);
    ASSERT_EQ(manager.planCount(), 2); // the refused name adds nothing, the old plan is gone
    EXPECT_EQ(manager.planNameAt(1), "后一大小");
    EXPECT_EQ(manager.planAt(2)->window, 2);
    EXPECT_TRUE(manager.planAt(1)->rows.empty());
    EXPECT_EQ(manager.planKey(), "计划");
    EXPECT_EQ(manager.maxRows(), 4);
    EXPECT_TRUE(manager.resetAfterMisses());
    EXPECT_EQ(manager.issuesPerDay(), 59);

    const std::vector<draws::DrawRecord> recent = drawsNewestFirst(60);
    // Taken after the setup and before any draw, which is the state replayPlans has to start from.
    // With maxRows at 4, the comparison sees at most the last four rows.
    PlanManager expected = manager;
    for (size_t i = recent.size(); i >= 1; --i) {
        expected.processDraw(recent[i - 1].issueNumber(), recent[i - 1].result, recent[i - 1].seedBase);
    }
    replayPlans(manager, settings, recent);
    for (int32_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(manager.planAt(i)->rows, expected.planAt(i)->rows) << manager.planNameAt(i);
    }
}

// However the newest draw turned out, every forecast issued before it stays what it was: no forecast
// is chosen with a later result in hand.
TEST(NoLookAhead, TheNewestResultChangesNoEarlierForecast) {
    const char* const names[] = {"五星独胆",     "前中后组三复式", "五星和值单双",   "五星和值大小",
                                 "后一单双",     "后一大小",       "后一五码",       "后三组六复式",
                                 "后三组三复式", "后二单式50注",   "前三复式5*5*5注"};
    for (const char* name : names) {
        PlanManager before;
        addPlansFromNames(before, name, "", false);
        // The reset setting and the window have to match what setPlans and regenerate(3) give the
        // view's manager, or the rows would differ for reasons other than the newest draw.
        before.setResetAfterMisses(false);
        before.setAllWindows(3);
        const std::vector<draws::DrawRecord> reference = drawsNewestFirst(50);
        // Stops at index 1, so this manager never sees the newest draw. Its open last row holds
        // the forecast issued for that draw.
        for (size_t i = 50; i >= 2; --i) {
            before.processDraw(reference[i - 1].issueNumber(), reference[i - 1].result,
                               reference[i - 1].seedBase);
        }
        const std::deque<PlanRow> earlier = before.planAt(1)->rows;
        ASSERT_FALSE(earlier.empty());

        for (const char* newest : {"00000", "11223", "98765", "55555", "01234"}) {
            PlanManager manager;
            const std::vector<draws::DrawRecord> recent = drawsNewestFirst(50, newest);
            PlanViewSettings settings;
            const clocks::ManualClock ticks(0, kTicks);
            PlanView view(manager, recent, settings, ticks);
            view.setPlans({.planNames = {name}});
            view.regenerate(3);
            const std::deque<PlanRow>& rows = manager.planAt(1)->rows;
            // The newest draw may close the open row and append another, so there can be more rows
            // than before. Nothing is dropped at the front, so equal indexes still mean the same
            // row.
            ASSERT_GE(rows.size(), earlier.size()) << name;
            for (size_t i = 0; i < earlier.size(); ++i) {
                // The state and the settled fields are left out on purpose: the newest draw may
                // change them in the row that was open, while the forecast and the first sequence
                // must hold.
                EXPECT_EQ(rows[i].forecast, earlier[i].forecast)
                    << name << ", newest " << newest << ", row " << i;
                EXPECT_EQ(rows[i].firstSeq, earlier[i].firstSeq);
            }
        }
    }
}

} // namespace
} // namespace plans
