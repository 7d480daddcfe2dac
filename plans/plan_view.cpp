#include "plans/plan_view.h"

#include "plans/plan_statistics.h"
#include "text/split.h"
#include "text/ticks.h"

#include <algorithm>

namespace plans {

std::vector<std::string> planNamesOf(std::string_view names) {
    return text::splitText(text::replaceAll(names, "\r\n", " "), " ");
}

PlanView::PlanView(PlanManager& manager, const std::vector<draws::DrawRecord>& recentDraws,
                   const PlanViewSettings& settings)
    : manager_(manager), recentDraws_(recentDraws), settings_(settings), ticks_(text::tickCountMs) {}

void PlanView::setTarget(PlanTextTarget* target, std::string planName) {
    target_ = target;
    planName_ = std::move(planName);
}

void PlanView::setTickSource(TickSource ticks) {
    ticks_ = ticks ? std::move(ticks) : TickSource(text::tickCountMs);
}

void PlanView::onNewDraw(const draws::DrawRecord& record) {
    const auto salt = static_cast<int32_t>(ticks_());
    manager_.processDraw(record.issueNumber(), record.result, salt);
    refresh();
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
    return manager_.renderPlanAt(index) + "\r\n\r\n" + statisticsText(statistics);
}

bool PlanView::setBetCount(int32_t betCount) {
    const std::string betPlanName = settings_.betBaseName + std::to_string(betCount) + "注";
    const int32_t plansBefore = manager_.planCount();
    addPlansFromNames(manager_, betPlanName, {}, false);
    if (manager_.planCount() == plansBefore) {
        return false;
    }
    // The new plan went to the end, so the first plan of the old name is the old one even when the
    // count did not change.
    manager_.removePlan(planName_);
    planName_ = betPlanName;
    manager_.setWindow(1);
    regenerate(settings_.formulaPeriods);
    return true;
}

void PlanView::regenerate(int32_t window) {
    manager_.clearRows();
    manager_.setWindow(window);
    const size_t replayed = std::min(recentDraws_.size(), kRebuildDraws);
    for (size_t i = replayed; i >= 2; --i) {
        const draws::DrawRecord& draw = recentDraws_[i - 1];
        manager_.processDraw(draw.issueNumber(), draw.result, draw.seedBase);
    }
    if (recentDraws_.empty()) {
        refresh();
    } else {
        onNewDraw(recentDraws_.front());
    }
}

bool addPlansFromNames(PlanManager& manager, std::string_view names, std::string_view displayNames,
                       bool useDisplayNames) {
    const std::vector<std::string> typeTexts = planNamesOf(names);
    const std::vector<std::string> planNames = useDisplayNames ? planNamesOf(displayNames) : typeTexts;
    for (size_t i = 0; i < typeTexts.size(); ++i) {
        const std::string_view planName =
            i < planNames.size() ? std::string_view(planNames[i]) : std::string_view();
        manager.addPlanByName(typeTexts[i], planName, 0);
    }
    return true;
}

} // namespace plans
