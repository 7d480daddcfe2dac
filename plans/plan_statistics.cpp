/*
 * Counts a plan's rows by outcome and writes the counts and rates as text, using integers
 * throughout so that no floating-point error reaches the digits.
 */
#include "plans/plan_statistics.h"

namespace plans {

PlanStatistics countRows(const Plan& plan) {
    PlanStatistics statistics;
    statistics.total = static_cast<int32_t>(plan.rows.size());
    for (const PlanRow& row : plan.rows) {
        // A Pending row adds to neither count but is part of total, so it lowers the hit rate.
        statistics.hits += row.state == RowState::Hit ? 1 : 0;
        statistics.misses += row.state == RowState::Miss ? 1 : 0;
    }
    return statistics;
}

std::string percentText(int64_t hundredths) {
    std::string text = std::to_string(hundredths / 100);
    const int64_t fraction = hundredths % 100;
    if (fraction != 0) {
        text += '.';
        // The tens digit is written even when it is 0: 4005 gives 40.05.
        text += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) {
            text += static_cast<char>('0' + fraction % 10);
        }
    }
    return text;
}

std::string hitRateText(int32_t hits, int32_t total) {
    // Also keeps a total of 0 out of the division below. For 2 hits in 3 rows that division is
    // 40003 / 6 = 6667, written as 66.67.
    if (total <= 0 || hits <= 0) {
        return "0";
    }
    // Hundredths of a percent, rounded half up, in exact integer arithmetic.
    return percentText((int64_t{20000} * hits + total) / (int64_t{2} * total));
}

std::string statisticsText(const PlanStatistics& statistics, std::string_view theoreticalRate) {
    return "当前计划统计：总计" + std::to_string(statistics.total) + "期，中" +
           std::to_string(statistics.hits) + "期，挂" + std::to_string(statistics.misses) + "期，中奖率为" +
           hitRateText(statistics.hits, statistics.total) + "%\r\n随机开奖的理论中奖率为" +
           std::string(theoreticalRate) + "%\r\n彩票有风险，投注需谨慎！";
}

} // namespace plans
