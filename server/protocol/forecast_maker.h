#pragma once
// The forecasts behind "getforecast": for a plan name, the forecast the plans library issues after the
// server's newest draws, as a client would see it: the plan replayed over the latest draws (each with
// its seedBase as salt, plans/plan_replay.h), then the plan's current forecast. A name is read by the
// plan-name grammar first: only a name that configures a plan is replayed or cached, keyed by that
// plan (its name, which also seeds its forecasts). Forecasts are made outside any lock (each has a
// generator of its own); the lock guards only the cache.

#include "server/lottery/lottery.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace server {

class ForecastMaker {
public:
    // Draws replayed before the forecast is read, as a client's rebuild replays them.
    static constexpr int kReplayedDraws = 50;

    explicit ForecastMaker(Lottery& lottery);

    // The forecast of the plan the name describes; empty for a name that describes no plan.
    std::string forecastFor(const std::string& planName);

private:
    std::string makeForecast(const std::string& planName,
                             const std::vector<draws::DrawRecord>& newestFirst) const;
    std::optional<std::string> cached(const std::string& newestIssue, const std::string& planName);
    void keep(const std::string& newestIssue, const std::string& planName, const std::string& forecast);

    static constexpr size_t kCachedForecasts = 256;

    Lottery& lottery_;
    // Guards the cache, which holds the forecasts made since the newest draw.
    std::mutex mutex_;
    std::string cachedIssue_;
    std::map<std::string, std::string> cache_;
};

} // namespace server
