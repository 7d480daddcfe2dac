/*
 * Rebuilds a manager from its settings and feeds past draws through processDraw one by one, with
 * the record form wrapped as a function so that both forms share one loop.
 */
#include "plans/plan_replay.h"

namespace plans {

void setUpPlans(PlanManager& manager, const PlanSettings& settings) {
    manager.reset();
    for (const std::string& name : settings.planNames) {
        manager.addPlanByName(name, name, 0);
    }
    manager.setPlanKey(settings.key);
    manager.setMaxRows(settings.maxRows);
    manager.setResetAfterMisses(settings.resetAfterMisses);
    manager.setIssuesPerDay(settings.issuesPerDay);
    // Comes after the names are added, so that there are plans for the window to apply to.
    if (settings.window) {
        manager.setAllWindows(*settings.window);
    }
}

void replayPlans(PlanManager& manager, const PlanSettings& settings, const NextPastDraw& nextOldestFirst) {
    setUpPlans(manager, settings);
    PastDraw draw;
    while (nextOldestFirst(draw)) {
        manager.processDraw(draw.issue, draw.result, draw.seedBase);
    }
}

void replayPlans(PlanManager& manager, const PlanSettings& settings,
                 std::span<const draws::DrawRecord> newestFirst) {
    auto record = newestFirst.rbegin();
    std::string issue;
    replayPlans(manager, settings, [&](PastDraw& draw) {
        if (record == newestFirst.rend()) {
            return false;
        }
        // The string is declared outside the lambda, so the issue text outlives the call that
        // hands the draw out.
        issue = record->issueNumber();
        draw = PastDraw{issue, record->result, record->seedBase};
        ++record;
        return true;
    });
}

} // namespace plans
