#pragma once
// The hit statistics written under a plan: what the plan's forecasts really did.

#include "plans/plan.h"

#include <cstdint>
#include <string>

namespace plans {

struct PlanStatistics {
    int32_t total = 0;  // rows, the open row included
    int32_t hits = 0;   // rows in Hit
    int32_t misses = 0; // rows in Miss
};

PlanStatistics countRows(const Plan& plan);

// 100 × hits ÷ total rounded to two decimals, halves up, without trailing zeros: 50, 66.67, 0.
// A plan without rows has the rate 0.
std::string hitRateText(int32_t hits, int32_t total);

// "当前计划统计：总计4期，中2期，挂1期，中奖率为50%\r\n彩票有风险，投注需谨慎！"
std::string statisticsText(const PlanStatistics& statistics);

} // namespace plans
