#include "server/protocol/forecast_maker.h"

#include "plans/plan_name_grammar.h"
#include "plans/plan_replay.h"

namespace server {

ForecastMaker::ForecastMaker(Lottery& lottery, Metrics* metrics)
    : lottery_(lottery), cache_(std::make_shared<const Cache>()) {
    constexpr const char* kName = "lottery_forecast_cache_lookups_total";
    constexpr const char* kHelp = "Forecasts asked for, by whether the cache held them.";
    hits_ = metrics != nullptr ? &metrics->counter(kName, kHelp, {{"outcome", "hit"}}) : &uncounted_;
    misses_ = metrics != nullptr ? &metrics->counter(kName, kHelp, {{"outcome", "miss"}}) : &uncounted_;
}

std::string ForecastMaker::forecastFor(const std::string& planName) {
    // Names the grammar refuses (a bet count beyond what it accepts, no bet type) describe no plan:
    // they cost no replay and never take a place in the cache.
    if (!plans::readPlanName(planName, planName).forecaster) {
        return "";
    }
    const std::string newest = lottery_.current()->pair.latest.issueNumber();
    const auto cache = cache_.load();
    if (const auto found = cache->forecasts.find(planName);
        cache->newestIssue == newest && found != cache->forecasts.end()) {
        hits_->add();
        return found->second;
    }
    misses_->add();
    const auto stored = lottery_.draws().newest(kReplayedDraws);
    if (!stored || stored->empty()) {
        return "";
    }
    const std::vector<draws::DrawRecord> newestFirst = recordsOf(*stored);
    std::string forecast = makeForecast(planName, newestFirst);
    keep(newestFirst.front().issueNumber(), planName, forecast);
    return forecast;
}

void ForecastMaker::keep(const std::string& newestIssue, const std::string& planName,
                         const std::string& forecast) {
    auto current = cache_.load();
    for (;;) {
        // Issue numbers of one length sort as they are drawn: a forecast over draws that another thread
        // has already seen superseded is not kept.
        if (newestIssue < current->newestIssue) {
            return;
        }
        auto next = std::make_shared<Cache>();
        next->newestIssue = newestIssue;
        if (newestIssue == current->newestIssue && current->forecasts.size() < kCachedForecasts) {
            next->forecasts = current->forecasts;
        }
        next->forecasts.emplace(planName, forecast);
        std::shared_ptr<const Cache> made = std::move(next);
        if (cache_.compare_exchange_weak(current, made)) {
            return;
        }
    }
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
