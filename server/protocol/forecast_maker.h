#pragma once
// The forecasts behind "getforecast": for a plan name, the forecast the plans library issues after the
// server's newest draws, as a client would see it: the plan replayed over the latest draws (each with
// its seedBase as salt, plans/plan_replay.h), then the plan's current forecast. A name is read by the
// plan-name grammar first: only a name that configures a plan is replayed or cached, keyed by that
// plan (its name, which also seeds its forecasts). A forecast found in the cache costs no lock and no
// read of the store: the cache is an unchanging table swapped whole when a forecast is added, and it
// holds only the forecasts made since the newest draw. Forecasts are made outside any lock (each has a
// generator of its own).

#include "server/lottery/lottery.h"
#include "server/publish/metrics.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace server {

class ForecastMaker {
public:
    // Draws replayed before the forecast is read, as a client's rebuild replays them.
    static constexpr int kReplayedDraws = 50;

    // Cache hits and misses are counted in `metrics` when given.
    explicit ForecastMaker(Lottery& lottery, Metrics* metrics = nullptr);

    // The forecast of the plan the name describes; empty for a name that describes no plan.
    std::string forecastFor(const std::string& planName);

private:
    struct Cache {
        std::string newestIssue; // the draw the forecasts follow
        std::map<std::string, std::string> forecasts;
    };

    std::string makeForecast(const std::string& planName,
                             const std::vector<draws::DrawRecord>& newestFirst) const;
    void keep(const std::string& newestIssue, const std::string& planName, const std::string& forecast);

    static constexpr size_t kCachedForecasts = 256;

    Lottery& lottery_;
    std::atomic<std::shared_ptr<const Cache>> cache_;
    Counter* hits_ = nullptr;
    Counter* misses_ = nullptr;
    Counter uncounted_;
};

} // namespace server
