#include "tools/plan-backtest/backtest.h"

#include "draws/draw_history.h"
#include "draws/draw_record.h"
#include "draws/timetable.h"
#include "plans/hit_odds.h"
#include "plans/plan_replay.h"
#include "plans/plan_view.h"

#include <algorithm>
#include <functional>

namespace backtest {
namespace {

// Takes a plan's closed rows, those before its open row, into its tally (the settled ones) and drops
// them. With no reset after misses the replay reads no row but the open one again, so a history of
// years takes the memory of a few rows a plan.
void takeClosedRows(plans::Plan& plan, int32_t issuesPerDay, plans::HitOdds& odds, PlanTally& tally) {
    // The last row is the open one and must stay for the replay to go on, so the loop stops at one
    // row; a plan without rows is passed over as well.
    while (plan.rows.size() > 1) {
        const plans::PlanRow& row = plan.rows.front();
        // A row can be closed and still pending. It is dropped without counting as a hit or a
        // miss.
        if (row.state != plans::RowState::Pending) {
            const int32_t hits = odds.hits(*plan.forecaster, row.forecast);
            // The chance is worked out for each row from its own forecast and length. The issues a
            // day are needed because numbering starts again at 001: with 120 a day, a row from 119
            // to 001 covers three issues, 119, 120 and 001.
            const int32_t issues = plans::rowIssues(row.firstSeq, row.lastSeq, issuesPerDay);
            tally.add({plans::rowHitChance(hits, issues), row.state == plans::RowState::Hit});
        }
        // Has to come last: `row` refers to the front element and is dangling once that is popped.
        plan.rows.pop_front();
    }
}

// The settings of the replay: the options' window and key for the plans of the names.
plans::PlanSettings planSettingsOf(const Options& options, std::vector<std::string> planNames) {
    plans::PlanSettings settings;
    settings.planNames = std::move(planNames);
    settings.window = options.window;
    settings.key = options.key.value_or("");
    settings.issuesPerDay = options.issuesPerDay;
    return settings;
}

// Sets the plans up and replays the history through them, oldest first; betweenDraws runs before each
// draw and once after the last. Gives the draws read; a failure when a name adds no plan or the history
// has a bad line or no draw.
base::Result<int64_t> replayHistory(const plans::PlanSettings& settings, std::string_view history,
                                    plans::PlanManager& manager, const std::function<void()>& betweenDraws) {
    plans::setUpPlans(manager, settings);
    for (const std::string& name : settings.planNames) {
        if (!name.empty() && manager.findPlan(name) == 0) {
            return base::fail("未知或不接受的计划名：" + name);
        }
    }
    draws::DrawHistory oldestFirst;
    std::string error;
    if (!oldestFirst.open(history, settings.issuesPerDay, error)) {
        return base::fail(error);
    }
    int64_t draws = 0;
    plans::replayPlans(manager, settings, [&](plans::PastDraw& draw) {
        if (betweenDraws) {
            betweenDraws();
        }
        const bool more = oldestFirst.next(draw);
        draws += more ? 1 : 0;
        return more;
    });
    return draws;
}

} // namespace

base::Result<std::string> runBacktest(const Options& options, std::string_view history) {
    const plans::PlanSettings settings = planSettingsOf(options, plans::planNamesOf(options.planName));
    plans::PlanManager manager;
    if (const auto replayed = replayHistory(settings, history, manager, nullptr); !replayed) {
        return replayed.failure();
    }
    if (manager.findPlan(options.planName) == 0) {
        return base::fail("显示的计划须是一个计划名，不是“" + options.planName + "”");
    }
    const std::vector<draws::DrawRecord> noDraws;
    const plans::PlanViewSettings viewSettings;
    plans::PlanView view(manager, noDraws, viewSettings);
    view.setTarget(nullptr, options.planName);
    return view.planText();
}

base::Result<Summary> runSummary(const Options& options, std::string_view history) {
    const std::vector<std::string> names =
        options.report.summary ? summaryPlanNames(options.report) : distinctPlanNames({options.planName});
    const plans::PlanSettings settings = planSettingsOf(options, names);
    const bool keepRows = !options.report.plotPath.empty();
    plans::PlanManager manager;
    plans::HitOdds odds;
    Summary summary;
    const auto takeSettledRows = [&] {
        if (summary.plans.empty()) { // before the first draw: the plans as set up
            for (const plans::Plan& plan : manager.plans()) {
                summary.plans.emplace_back(plan.name, plan.window, keepRows);
            }
        }
        for (size_t i = 0; i < summary.plans.size(); ++i) {
            takeClosedRows(*manager.planAt(static_cast<int32_t>(i) + 1), manager.issuesPerDay(), odds,
                           summary.plans[i]);
        }
    };
    const auto draws = replayHistory(settings, history, manager, takeSettledRows);
    if (!draws) {
        return draws.failure();
    }
    summary.draws = *draws;
    summary.issuesPerDay = manager.issuesPerDay();
    return summary;
}

} // namespace backtest
