#pragma once
// The hit statistics written under a plan: what the plan's forecasts really did, and beside it what
// random draws would give it.

#include "plans/plan.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plans {

struct PlanStatistics {
    int32_t total = 0;  // rows, the open row included
    int32_t hits = 0;   // rows in Hit
    int32_t misses = 0; // rows in Miss
};

PlanStatistics countRows(const Plan& plan);

// Hundredths of a percent as a percentage with at most two decimals, without trailing zeros:
// 8750 gives 87.5, 4095 gives 40.95, 0 gives 0.
std::string percentText(int64_t hundredths);

// 100 × hits ÷ total rounded to two decimals, halves up, without trailing zeros: 50, 66.67, 0.
// A plan without rows has the rate 0.
std::string hitRateText(int32_t hits, int32_t total);

// The statistics line, the theoretical rate (hit_odds.h, as the hit rate is written) and the warning:
// "当前计划统计：总计4期，中2期，挂1期，中奖率为50%\r\n随机开奖的理论中奖率为87.5%\r\n彩票有风险，投注需谨慎！"
std::string statisticsText(const PlanStatistics& statistics, std::string_view theoreticalRate);

} // namespace plans
