#pragma once
// The odds of a plan under random draws: beside a plan's hit rate, the rate pure chance would give it.
//
//   countHitsByTrying   how many of the 100,000 results the judgement accepts, by judging every one
//   countHits           the same count by the bet type's closed form (forecast_shape.h); by trying for a
//                       forecaster of a kind the closed forms do not know
//   HitOdds             those counts kept per bet and forecast shape, so a plan's odds cost a lookup
//                       once known (and a comparison while the open row's forecast stays); the plan's
//                       forecast is its open row's, or for a plan without rows the forecast its
//                       forecaster makes with seed 0
//   rowIssues           the issues a row covers, n, from its first and last sequence
//   rowHitChance        the chance that a row of n issues hits: 1 - (1 - p)^n with p = hits / 100,000
//   rowHitChanceText    100 x that chance, exact, rounded to two decimals, halves up: 87.5, 40.95

#include "plans/forecast_shape.h"
#include "plans/plan.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace plans {

int32_t countHitsByTrying(const Forecaster& forecaster, std::string_view forecast);

int32_t countHits(const Forecaster& forecaster, std::string_view forecast);

// firstSeq through lastSeq, going round from the day's last issue N to 001: with N = 120, 053→055
// covers 3 issues and 120→001 covers 2.
int32_t rowIssues(std::string_view firstSeq, std::string_view lastSeq, int32_t issuesPerDay);

double rowHitChance(int32_t hits, int32_t issues);

// Written as the hit rate is written (plan_statistics.h); a row of no issues never hits: 0.
std::string rowHitChanceText(int32_t hits, int32_t issues);

class HitOdds {
public:
    // The count for a forecast of the forecaster.
    int32_t hits(const Forecaster& forecaster, std::string_view forecast);

    // The count for the plan's forecast: its open row's; for a plan without rows, seed 0's.
    int32_t planHits(const Plan& plan);

    // rowHitChanceText of the plan's count for a row of its window.
    std::string planRateText(const Plan& plan);

private:
    // The last forecast counted, with its bet: the open row's forecast is asked for again on every draw
    // of its window, and a long forecast (thousands of single bets) costs more to read than to compare.
    struct LastForecast {
        ForecastShape bet; // shapeOf the bet with no forecast: its type and what reading one depends on
        std::string forecast;
        int32_t hits = 0;
    };

    std::unordered_map<ForecastShape, int32_t, ForecastShapeHash> counts_;
    std::optional<LastForecast> last_;
};

} // namespace plans
