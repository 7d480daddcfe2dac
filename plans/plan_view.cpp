/*
 * Keeps one followed plan in step with incoming draws and writes its text to the target. The view
 * holds the settings its plans are built from, while the rows live in the shared manager, so a
 * rebuild starts by setting that manager up again. Rebuilds replay the older draws silently and
 * hand the newest to the same path a live draw takes, which settles it and refreshes the text. The
 * followed plan is looked up by name on each use, because rebuilding replaces the plan objects.
 */
#include "plans/plan_view.h"

#include "plans/plan_name_grammar.h"
#include "plans/plan_statistics.h"
#include "text/split.h"

#include <algorithm>
#include <span>

namespace plans {

std::vector<std::string> planNamesOf(std::string_view names) {
    return text::splitText(text::replaceAll(names, "\r\n", " "), " ");
}

PlanView::PlanView(PlanManager& manager, const RecentDraws& recentDraws, const PlanViewSettings& settings,
                   const clocks::Clock& clock)
    : manager_(manager), recentDraws_(recentDraws), settings_(settings), clock_(&clock) {}

// heldDraws_ is declared before recentDraws_ and so is constructed first, which lets the reference
// bind to the view's own member. A copied view would refer to the other view's member.
PlanView::PlanView(PlanManager& manager, const std::vector<draws::DrawRecord>& recentDraws,
                   const PlanViewSettings& settings, const clocks::Clock& clock)
    : manager_(manager), heldDraws_(recentDraws), recentDraws_(*heldDraws_), settings_(settings),
      clock_(&clock) {}

void PlanView::setPlans(PlanSettings plans) {
    plans_ = std::move(plans);
    setUpPlans(manager_, plans_);
}

void PlanView::setTarget(PlanTextTarget* target, std::string planName) {
    target_ = target;
    planName_ = std::move(planName);
}

std::optional<SettledRow> PlanView::onNewDraw(const draws::DrawRecord& record) {
    const Plan* plan = manager_.planAt(manager_.findPlan(planName_));
    std::optional<PlanRow> open;
    if (plan && !plan->rows.empty() && plan->rows.back().state == RowState::Pending) {
        // A copy, because settling can change, remove or clear the rows that the plan pointer
        // leads to.
        open = plan->rows.back();
    }
    // A salt of 0 would leave every plan unchanged, so a draw without a seedBase takes the tick
    // count.
    const int32_t salt = record.seedBase != 0 ? record.seedBase : static_cast<int32_t>(clock_->tickCountMs());
    manager_.processDraw(record.issueNumber(), record.result, salt);
    refresh();
    return open ? settledRow(*open) : std::nullopt;
}

std::optional<SettledRow> PlanView::settledRow(const PlanRow& open) const {
    const Plan* plan = manager_.planAt(manager_.findPlan(planName_));
    if (!plan) {
        return std::nullopt;
    }
    // A settled row is followed by the row the draw opened, so it is among the last two; it is gone
    // when a reset after misses cleared the plan.
    const auto& rows = plan->rows;
    // A miss before the last issue of the window leaves the row Pending, so it matches nothing
    // here and no settled row is returned.
    for (auto row = rows.rbegin(); row != rows.rend() && row - rows.rbegin() < 2; ++row) {
        if (row->state != RowState::Pending && row->firstSeq == open.firstSeq &&
            row->lastSeq == open.lastSeq && row->forecast == open.forecast) {
            return SettledRow{planName_, row->state, PlanManager::renderRow(*plan, *row, manager_.planKey())};
        }
    }
    return std::nullopt;
}

void PlanView::refresh() {
    if (target_) {
        target_->showPlanText(planText());
    }
}

std::string PlanView::planText() const {
    const int32_t index = manager_.findPlan(planName_);
    const Plan* plan = manager_.planAt(index);
    const PlanStatistics statistics = plan ? countRows(*plan) : PlanStatistics{};
    const std::string theoreticalRate = plan ? odds_.planRateText(*plan) : percentText(0);
    return manager_.renderPlanAt(index) + "\r\n\r\n" + statisticsText(statistics, theoreticalRate);
}

bool PlanView::setBetCount(int32_t betCount) {
    const std::string betPlanName = settings_.betBaseName + std::to_string(betCount) + "注";
    // A base name containing spaces yields several names; one readable name among them is enough
    // to go on.
    const std::vector<std::string> added = planNamesOf(betPlanName);
    const bool accepted = std::any_of(added.begin(), added.end(), [](const std::string& name) {
        return readPlanName(name, name).forecaster != nullptr;
    });
    if (!accepted) {
        return false;
    }
    // The new plan goes to the end, so the first plan of the old name is the old one even when the
    // count did not change.
    std::vector<std::string>& names = plans_.planNames;
    names.insert(names.end(), added.begin(), added.end());
    // The search needs the old planName_, so the member is overwritten only afterwards.
    if (const auto old = std::find(names.begin(), names.end(), planName_); old != names.end()) {
        names.erase(old);
    }
    planName_ = betPlanName;
    regenerate(settings_.formulaPeriods);
    return true;
}

void PlanView::regenerate(int32_t window) {
    plans_.window = window;
    const std::span<const draws::DrawRecord> recent = recentDraws_.newestFirst();
    const size_t replayed = std::min(recent.size(), kRebuildDraws);
    // The newest draw, index 0, is left out for onNewDraw: with 60 draws held, 50 count and
    // indexes 1 to 49 are replayed.
    const std::span<const draws::DrawRecord> beforeNewest =
        replayed < 2 ? std::span<const draws::DrawRecord>() : recent.subspan(1, replayed - 1);
    replayPlans(manager_, plans_, beforeNewest);
    if (recent.empty()) {
        refresh();
    } else {
        onNewDraw(recent.front());
    }
}

void addPlansFromNames(PlanManager& manager, std::string_view names, std::string_view displayNames,
                       bool useDisplayNames) {
    const std::vector<std::string> typeTexts = planNamesOf(names);
    const std::vector<std::string> planNames = useDisplayNames ? planNamesOf(displayNames) : typeTexts;
    for (size_t i = 0; i < typeTexts.size(); ++i) {
        // Names pair by position, and a type text beyond the last display name gets an empty one.
        const std::string_view planName =
            i < planNames.size() ? std::string_view(planNames[i]) : std::string_view();
        manager.addPlanByName(typeTexts[i], planName, 0);
    }
}

} // namespace plans
