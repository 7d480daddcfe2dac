#pragma once
// The replay of past draws through the plans: the one way the client's rebuild (PlanView::regenerate),
// the server's "getforecast" and plan-backtest turn a draw history into plans.
//
//   PlanSettings   what a set of plans is made of: names, window, key, maxRows, resetAfterMisses and
//                  the day's issue count; the client's plan set-up uses the same settings
//   setUpPlans     a manager set up afresh from the settings, without rows
//   replayPlans    setUpPlans, then the draws settled oldest first, each with its seedBase as salt;
//                  the plans are left as the replay made them
//
// Draws come either as records held newest first (the client's recentDraws, a store's newest rows) or,
// for histories too long to hold, one at a time from a function.

#include "draws/draw_history.h"
#include "draws/draw_record.h"
#include "draws/timetable.h"
#include "plans/plan_manager.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plans {

struct PlanSettings {
    // Each adds its plan under its own name (PlanManager::addPlanByName); names it refuses add nothing.
    std::vector<std::string> planNames;
    std::optional<int32_t> window; // issues a forecast stays open, for every plan; unset keeps each own
    std::string key;               // the plan key: line prefix and seed
    int32_t maxRows = 0;           // rows kept per plan; 0 keeps every row
    bool resetAfterMisses = false; // clear a plan's rows after two misses among its last three rows
    int32_t issuesPerDay = draws::Timetable::standard().issuesPerDay();
};

// One past draw as the replay reads it (draws/draw_history.h reads them from the draw files).
using PastDraw = draws::PastDraw;

// Gives the next draw, oldest first, into `draw`; false once there is none left.
using NextPastDraw = std::function<bool(PastDraw& draw)>;

// The manager loses its plans and rows and takes the settings; the plans of the names are added with
// their rows empty. The manager's reporter stays.
void setUpPlans(PlanManager& manager, const PlanSettings& settings);

// setUpPlans, then every draw settled in the order given (PlanManager::processDraw with the seedBase as
// salt: a draw with seedBase 0 or a result that is not five characters settles nothing).
void replayPlans(PlanManager& manager, const PlanSettings& settings, const NextPastDraw& nextOldestFirst);

// As above over records held newest first: they are settled from the last (the oldest) to the first.
void replayPlans(PlanManager& manager, const PlanSettings& settings,
                 std::span<const draws::DrawRecord> newestFirst);

} // namespace plans
