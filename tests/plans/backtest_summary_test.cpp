/*
 * Checks the arithmetic behind the backtest summary: how a tally of settled rows compares with
 * chance, and how many issues a row covers. Each row carries its own chance of a hit, and the
 * tally turns hits and chances into a z value and a verdict. Row lengths are tested separately,
 * since a row may run past the last issue of a day.
 */
#include "plans/hit_odds.h"
#include "tools/plan-backtest/summary.h"

#include <cmath>
#include <gtest/gtest.h>

namespace backtest {
namespace {

TEST(BacktestSummary, TallyOfRowsAgainstChance) {
    struct Case {
        const char* label;
        std::vector<RowOutcome> rows;
        double z;
        Verdict verdict;
    };
    // Builds rows that share one chance, hits first; z depends on the totals and not on the order.
    const auto coins = [](int hits, int misses, double chance) {
        std::vector<RowOutcome> rows(static_cast<size_t>(hits), RowOutcome{chance, true});
        rows.insert(rows.end(), static_cast<size_t>(misses), RowOutcome{chance, false});
        return rows;
    };
    // z is the hits less the sum of the chances, over the square root of the summed p(1 - p). For
    // 35 hits in 100 at 0.5 that is (35 - 50) / 5 = -3. Chances of 0 or 1 add no variance: z is
    // then 0 if the hits equal the expected number, as 4 of 4 do, and infinite for a hit at chance
    // 0.
    const Case cases[] = {
        {"no rows", {}, 0, Verdict::Consistent},
        {"as chance gives", coins(50, 50, 0.5), 0, Verdict::Consistent},
        {"above", coins(60, 40, 0.5), 2, Verdict::Above}, // z = (60 - 50) / √25
        {"below", coins(35, 65, 0.5), -3, Verdict::Below},
        {"just inside", coins(59, 41, 0.5), 1.8, Verdict::Consistent},
        {"certain rows as certain", coins(4, 0, 1), 0, Verdict::Consistent},
        {"a hit chance cannot give", coins(1, 3, 0), INFINITY, Verdict::Above},
    };
    for (const Case& c : cases) {
        PlanTally tally("后一大小", 3);
        for (const RowOutcome& row : c.rows) {
            tally.add(row);
        }
        EXPECT_EQ(tally.rows(), static_cast<int64_t>(c.rows.size())) << c.label;
        // Infinity less infinity is NaN, which no tolerance admits, so this case is compared for
        // equality.
        if (std::isinf(c.z)) {
            EXPECT_EQ(tally.z(), c.z) << c.label;
        } else {
            EXPECT_NEAR(tally.z(), c.z, 1e-12) << c.label;
        }
        EXPECT_EQ(tally.verdict(), c.verdict) << c.label;
        EXPECT_TRUE(tally.outcomes().empty()) << c.label; // kept only for a plot
    }
    EXPECT_EQ(verdictText(Verdict::Consistent), "与随机一致");
    EXPECT_EQ(verdictText(Verdict::Above), "高于随机");
    EXPECT_EQ(verdictText(Verdict::Below), "低于随机");
}

TEST(BacktestSummary, RowsCoverTheirIssuesGoingRoundTheDay) {
    struct Case {
        const char* first;
        const char* last;
        int32_t issuesPerDay;
        int32_t issues;
    };
    // Both ends count. When the last issue is below the first, the day's length is added: 119 to
    // 001 gives 1 - 119 + 1 + 120 = 3. Equal ends mean one issue, not a whole day.
    const Case cases[] = {
        {"053", "055", 120, 3}, {"120", "001", 120, 2}, {"119", "001", 120, 3},
        {"001", "001", 120, 1}, {"058", "001", 59, 3},  {"053", "053", 120, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plans::rowIssues(c.first, c.last, c.issuesPerDay), c.issues) << c.first << "→" << c.last;
    }
}

} // namespace
} // namespace backtest
