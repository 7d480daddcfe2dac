#pragma once
// The plan view: feeds draws to the plan manager, rebuilds the plan history, and writes the text of the
// plan the user follows, with its hit statistics, into the shell's plan text box.
//
// What the shell hands over (all owned by the shell, read at the moment of each call, and outliving
// the view):
//   PlanManager                          the plans
//   std::vector<draws::DrawRecord>       recentDraws, newest first (element 0 is the newest draw)
//   PlanViewSettings                     betBaseName and formulaPeriods
//   PlanTextTarget*                      the plan text box (setTarget)
// The millisecond tick count that salts a newly arrived draw is a replaceable source (setTickSource),
// text::tickCountMs by default.
//
// At start the shell adds the plans of its plan-name setting with addPlansFromNames(manager, planNames,
// {}, false) and shows the same setting: setTarget(&planTextBox, planNames).

#include "draws/draw_record.h"
#include "plans/plan_manager.h"
#include "plans/plan_text_target.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plans {

struct PlanViewSettings {
    std::string betBaseName; // single-bet plans are named betBaseName + count + 注 (后二单式 → 后二单式50注)
    int32_t formulaPeriods = 0; // 公式期数: the window setBetCount rebuilds with
};

class PlanView {
public:
    using TickSource = std::function<uint32_t()>;

    // Draws replayed by regenerate: the newest 50 at most.
    static constexpr size_t kRebuildDraws = 50;

    PlanView(PlanManager& manager, const std::vector<draws::DrawRecord>& recentDraws,
             const PlanViewSettings& settings);
    PlanView(const PlanView&) = delete;
    PlanView& operator=(const PlanView&) = delete;

    // The text box refresh writes into (null: nowhere) and the name of the plan shown.
    void setTarget(PlanTextTarget* target, std::string planName);
    void setTickSource(TickSource ticks);
    const std::string& planName() const { return planName_; }

    // A newly arrived draw: settled with the tick count as salt, then refresh.
    void onNewDraw(const draws::DrawRecord& record);

    // Writes planText into the target.
    void refresh();

    // The plan shown, rendered, then a blank line and the statistics line. A name that matches no plan
    // gives an empty plan that counts 0 rows.
    std::string planText() const;

    // Replaces the plan shown by the single-bet plan with `betCount` bets and rebuilds the history with
    // formulaPeriods. A count its name refuses changes nothing and gives false.
    bool setBetCount(int32_t betCount);

    // Drops every plan's rows, gives every plan the window, replays recentDraws oldest first as they
    // happened (each with its seedBase as salt) and ends with onNewDraw of the newest.
    void regenerate(int32_t window);

private:
    PlanManager& manager_;
    const std::vector<draws::DrawRecord>& recentDraws_;
    const PlanViewSettings& settings_;
    PlanTextTarget* target_ = nullptr;
    std::string planName_;
    TickSource ticks_;
};

// Adds the plans of a names text (names separated by spaces or CR LF) with addPlanByName, each under
// its display name when useDisplayNames (the display-names text split the same way), else under its
// own name; no window is applied. Returns true.
bool addPlansFromNames(PlanManager& manager, std::string_view names, std::string_view displayNames,
                       bool useDisplayNames);

// The names of a names text as addPlansFromNames reads them: CR LF counts as a space, the text is split
// at every space, and empty pieces stay.
std::vector<std::string> planNamesOf(std::string_view names);

} // namespace plans
