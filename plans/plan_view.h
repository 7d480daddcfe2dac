#pragma once
// The plan view: feeds draws to the plan manager, rebuilds the plan history, and writes the text of the
// plan the user follows, with its hit statistics, into the shell's plan text box.
//
// What the shell hands over (all owned by the shell, read at the moment of each call, and outliving
// the view):
//   PlanManager                          the plans
//   RecentDraws                          the recent draws, newest first (recent_draws.h: the shell's
//                                        draw session, or a plain vector of them)
//   PlanViewSettings                     betBaseName and formulaPeriods
//   clocks::Clock                        its tick count salts a newly arrived draw that carries no
//                                        seedBase (the system's unless given)
//   PlanTextTarget*                      the plan text box (setTarget)
//   PlanReporter*                        the message boxes for the plans' errors (setReporter)
//
// At start the shell sets the plans up from its plan-name setting and the timetable's issues a day,
// every row kept and no reset after misses: setPlans({.planNames = planNamesOf(planNames),
// .issuesPerDay = N}), and shows the same setting: setTarget(&planTextBox, planNames). Every rebuild
// sets the plans up afresh from these settings.

#include "clock/clock.h"
#include "draws/draw_record.h"
#include "plans/hit_odds.h"
#include "plans/plan_manager.h"
#include "plans/plan_replay.h"
#include "plans/plan_text_target.h"
#include "plans/recent_draws.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plans {

// A row of the plan shown that a newly arrived draw settled.
struct SettledRow {
    std::string planName;
    RowState state = RowState::Pending; // Hit or Miss
    std::string line;                   // its line of the plan text, without the line end
};

struct PlanViewSettings {
    std::string betBaseName; // single-bet plans are named betBaseName + count + 注 (后二单式 → 后二单式50注)
    int32_t formulaPeriods = 0; // 公式期数: the window setBetCount rebuilds with
};

class PlanView {
public:
    // Draws replayed by regenerate: the newest 50 at most.
    static constexpr size_t kRebuildDraws = 50;

    PlanView(PlanManager& manager, const RecentDraws& recentDraws, const PlanViewSettings& settings,
             const clocks::Clock& clock = clocks::systemClock());
    // Over a vector of draws, newest first, that outlives the view.
    PlanView(PlanManager& manager, const std::vector<draws::DrawRecord>& recentDraws,
             const PlanViewSettings& settings, const clocks::Clock& clock = clocks::systemClock());
    PlanView(const PlanView&) = delete;
    PlanView& operator=(const PlanView&) = delete;

    // The plans the view keeps and rebuilds: the manager is set up from them at once, without rows.
    void setPlans(PlanSettings plans);
    // The text box refresh writes into (null: nowhere) and the name of the plan shown.
    void setTarget(PlanTextTarget* target, std::string planName);
    // Where the plans report errors (null: standard error).
    void setReporter(PlanReporter* reporter) { manager_.setReporter(reporter); }
    // The clock whose tick count salts a newly arrived draw without seedBase; it outlives the view.
    void setClock(const clocks::Clock& clock) { clock_ = &clock; }
    const std::string& planName() const { return planName_; }
    const PlanManager& manager() const { return manager_; }

    // A newly arrived draw: settled with its seedBase as salt, as a rebuild settles it, so that a restart
    // shows the forecasts seen live; with the tick count only when the draw carries none. Then refresh.
    // The open row of the plan shown, when the draw settled it.
    std::optional<SettledRow> onNewDraw(const draws::DrawRecord& record);

    // Writes planText into the target.
    void refresh();

    // The plan shown, rendered, then a blank line, the statistics line and the plan's theoretical rate
    // (hit_odds.h). A name that matches no plan gives an empty plan that counts 0 rows and has the
    // theoretical rate 0.
    std::string planText() const;

    // Replaces the plan shown by the single-bet plan with `betCount` bets and rebuilds the history with
    // formulaPeriods. A count its name refuses changes nothing and gives false.
    bool setBetCount(int32_t betCount);

    // Sets the plans up afresh with the window for every plan, replays recentDraws oldest first as they
    // happened (each with its seedBase as salt) and ends with onNewDraw of the newest.
    void regenerate(int32_t window);

private:
    // The row that was open before a draw, now that the draw has settled it.
    std::optional<SettledRow> settledRow(const PlanRow& open) const;

    PlanManager& manager_;
    std::optional<HeldDraws> heldDraws_; // a vector handed over
    const RecentDraws& recentDraws_;
    const PlanViewSettings& settings_;
    const clocks::Clock* clock_;
    PlanSettings plans_;
    PlanTextTarget* target_ = nullptr;
    std::string planName_;
    mutable HitOdds odds_; // counts by forecast shape, kept across refreshes
};

// Adds the plans of a names text (names separated by spaces or CR LF) with addPlanByName, each under
// its display name when useDisplayNames (the display-names text split the same way), else under its
// own name; no window is applied.
void addPlansFromNames(PlanManager& manager, std::string_view names, std::string_view displayNames,
                       bool useDisplayNames);

// The names of a names text as addPlansFromNames reads them: CR LF counts as a space, the text is split
// at every space, and empty pieces stay.
std::vector<std::string> planNamesOf(std::string_view names);

} // namespace plans
