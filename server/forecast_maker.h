#pragma once
// The forecasts behind "getforecast": for a plan name, the forecast the plans library issues after the
// server's newest draws, as a client would see it: a fresh plan manager with that plan, the latest
// draws fed oldest first with their seedBase as salt, then the plan's current forecast.

#include "server/lottery.h"

#include <cstddef>
#include <map>
#include <mutex>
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

    static constexpr size_t kCachedForecasts = 256;

    Lottery& lottery_;
    // The plans library's generator is one process-wide state, so every use of it goes through this
    // lock; it also guards the cache, which holds the forecasts made since the newest draw.
    std::mutex mutex_;
    std::string cachedIssue_;
    std::map<std::string, std::string> cache_;
};

} // namespace server
