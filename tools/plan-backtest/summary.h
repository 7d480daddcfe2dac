#pragma once
// plan-backtest --summary: whether a plan beats chance. Each settled row (Hit or Miss) of a replay is
// a coin of its own: it hits by chance with pᵢ = 1 - (1 - p)^nᵢ, p the share of the 100,000 results
// its forecast hits (plans/hit_odds.h) and nᵢ the issues the row covered. Over a plan's rows
//   expected rate   the mean of pᵢ
//   z               (hits - Σpᵢ) / √Σpᵢ(1 - pᵢ)
//   p-value         two-sided, of z under the normal law
//   Holm p-value    the p-value adjusted for the number of plans compared (draws/significance.h): of
//                   eleven plans without skill one comes out below 0.05 alone far more often than one
//                   time in twenty; a plan compared alone keeps its own p-value
//   verdict         与随机一致 for a Holm p-value of 0.05 or more, otherwise 高于随机 or 低于随机

#include "tools/common/tool_options.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backtest {

using ReportFormat = tools::OutputFormat;

// The options of the summary and the plot.
struct ReportOptions {
    bool summary = false;                     // --summary: the table instead of the plan text
    bool all = false;                         // --all: the standard set of bet types
    ReportFormat format = ReportFormat::Text; // --format text|csv|json
    bool formatGiven = false;
    std::string plotPath;               // --plot FILE.svg
    std::vector<std::string> planNames; // every --plan, in order
};

// The standard set of --all: one plan of each of the eleven bet types.
const std::vector<std::string>& standardPlans();

// The names of names texts (each split at spaces as the client splits its setting), each name once and
// no empty one.
std::vector<std::string> distinctPlanNames(const std::vector<std::string>& namesTexts);

// The plans a summary covers: the standard set for --all, then each --plan.
std::vector<std::string> summaryPlanNames(const ReportOptions& report);

enum class Verdict { Consistent, Above, Below };
std::string_view verdictText(Verdict verdict);

// One settled row: whether it hit, and its chance of a hit under random draws.
struct RowOutcome {
    double chance = 0;
    bool hit = false;
};

class PlanTally {
public:
    explicit PlanTally(std::string name = {}, int32_t window = 0, bool keepRows = false);

    void add(RowOutcome row);

    const std::string& name() const { return name_; }
    int32_t window() const { return window_; }
    int64_t rows() const { return rows_; }
    int64_t hits() const { return hits_; }
    double hitRate() const;      // 0 without rows
    double expectedRate() const; // 0 without rows
    double z() const;            // 0 without rows; ±infinity for hits chance cannot give
    double pValue() const;
    // The verdict of the plan alone, and the one given the p-value that counts (adjusted or not).
    Verdict verdict() const;
    Verdict verdictAt(double pValue) const;
    // Every row added, oldest first, when the tally keeps them (for the plot).
    const std::vector<RowOutcome>& outcomes() const { return outcomes_; }

private:
    std::string name_;
    int32_t window_ = 0;
    bool keepRows_ = false;
    int64_t rows_ = 0;
    int64_t hits_ = 0;
    double expectedHits_ = 0; // Σpᵢ
    double variance_ = 0;     // Σpᵢ(1 - pᵢ)
    std::vector<RowOutcome> outcomes_;
};

struct Summary {
    int64_t draws = 0; // lines of the history
    int32_t issuesPerDay = 0;
    std::vector<PlanTally> plans;

    // Each plan's Holm p-value, in the order of the plans, and the verdicts given from them.
    std::vector<double> adjustedPValues() const;
    std::vector<Verdict> verdicts() const;
};

std::string summaryText(const Summary& summary, ReportFormat format);

} // namespace backtest
