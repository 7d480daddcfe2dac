#include "server/protocol/forecast_maker.h"

#include "plans/plan_name_grammar.h"
#include "plans/plan_replay.h"

namespace server {

ForecastMaker::ForecastMaker(Lottery& lottery) : lottery_(lottery) {}

std::string ForecastMaker::forecastFor(const std::string& planName) {
    // Names the grammar refuses (a bet count beyond what it accepts, no bet type) describe no plan:
    // they cost no replay and never take a place in the cache.
    if (!plans::readPlanName(planName, planName).forecaster) {
        return "";
    }
    std::vector<draws::DrawRecord> newestFirst;
    std::string error;
    lottery_.current();
    if (!lottery_.recentDraws(kReplayedDraws, newestFirst, error) || newestFirst.empty()) {
        return "";
    }
    const std::string newestIssue = newestFirst.front().issueNumber();
    if (auto forecast = cached(newestIssue, planName)) {
        return *forecast;
    }
    std::string forecast = makeForecast(planName, newestFirst);
    keep(newestIssue, planName, forecast);
    return forecast;
}

std::optional<std::string> ForecastMaker::cached(const std::string& newestIssue,
                                                 const std::string& planName) {
    std::lock_guard lock(mutex_);
    const auto found = cache_.find(planName);
    if (newestIssue != cachedIssue_ || found == cache_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void ForecastMaker::keep(const std::string& newestIssue, const std::string& planName,
                         const std::string& forecast) {
    std::lock_guard lock(mutex_);
    // Issue numbers of one length sort as they are drawn: a forecast over draws that another thread has
    // already seen superseded is not kept.
    if (newestIssue < cachedIssue_) {
        return;
    }
    if (newestIssue != cachedIssue_ || cache_.size() >= kCachedForecasts) {
        cache_.clear();
        cachedIssue_ = newestIssue;
    }
    cache_.emplace(planName, forecast);
}

std::string ForecastMaker::makeForecast(const std::string& planName,
                                        const std::vector<draws::DrawRecord>& newestFirst) const {
    plans::PlanSettings settings;
    settings.planNames = {planName};
    settings.issuesPerDay = lottery_.calendar().issuesPerDay();
    plans::PlanManager manager;
    plans::replayPlans(manager, settings, newestFirst);
    return manager.currentForecastNamed(planName);
}

} // namespace server
