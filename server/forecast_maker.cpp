/*
 * Serves forecasts by replaying recent draws into a new plan manager, and keeps each result under
 * its plan name until the newest issue changes. forecastFor() reads the draws before taking the
 * lock, then holds it through both lookup and replay, so two callers cannot compute at once.
 */
#include "server/forecast_maker.h"

#include "plans/plan_manager.h"

namespace server {

ForecastMaker::ForecastMaker(Lottery& lottery) : lottery_(lottery) {}

std::string ForecastMaker::forecastFor(const std::string& planName) {
    std::vector<draws::DrawRecord> newestFirst;
    std::string error;
    lottery_.current();
    if (!lottery_.recentDraws(kReplayedDraws, newestFirst, error) || newestFirst.empty()) {
        return "";
    }
    std::lock_guard lock(mutex_);
    const std::string newestIssue = newestFirst.front().issueNumber();
    // The size test precedes the lookup, so at 256 entries the next call empties the cache even
    // for a name it holds.
    if (newestIssue != cachedIssue_ || cache_.size() >= kCachedForecasts) {
        cache_.clear();
        cachedIssue_ = newestIssue;
    }
    const auto cached = cache_.find(planName);
    if (cached != cache_.end()) {
        return cached->second;
    }
    std::string forecast = makeForecast(planName, newestFirst);
    // Empty forecasts are stored as well, so an unknown name is not replayed again for the same
    // issue.
    cache_.emplace(planName, forecast);
    return forecast;
}

std::string ForecastMaker::makeForecast(const std::string& planName,
                                        const std::vector<draws::DrawRecord>& newestFirst) const {
    plans::PlanManager manager;
    manager.setResetAfterMisses(false);
    manager.addPlanByName(planName, planName, 0);
    if (manager.findPlan(planName) == 0) {
        return "";
    }
    for (auto draw = newestFirst.rbegin(); draw != newestFirst.rend(); ++draw) {
        manager.processDraw(draw->issueNumber(), draw->result, draw->seedBase);
    }
    return manager.currentForecastNamed(planName);
}

} // namespace server
