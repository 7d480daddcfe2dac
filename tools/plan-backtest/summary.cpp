/*
 * Turns the settled rows of replayed plans into tallies, measures each tally against what random
 * draws would give, and writes the result as an aligned table, CSV or JSON. Rows enter through
 * PlanTally::add, which keeps running sums, so rates, z and p-values are computed from those sums
 * on demand. The verdicts written out rest on p-values adjusted over all plans of the Summary, so
 * every plan and row must be in before they are asked for. The three writers rely on one shared
 * order: index i of the adjusted p-values and of the verdicts belongs to plan i.
 */
#include "tools/plan-backtest/summary.h"

#include "draws/significance.h"
#include "plans/plan_view.h"
#include "text/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace backtest {
namespace {

// Counts display columns, not bytes: "计划" is six bytes in UTF-8, so padding by size() would
// misalign it. The comparison comes before the subtraction because size_t would wrap around for a
// text wider than the column; such a text is returned whole.
std::string padded(std::string_view text, size_t width) {
    std::string out(text);
    out.append(width > text::displayColumns(text) ? width - text::displayColumns(text) : 0, ' ');
    return out;
}

// An infinite z comes out as "inf" or "-inf", which is how the CSV shows it.
std::string formatted(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// A field is quoted only when it holds a comma, a quote or a line break, and an inner quote is
// doubled: a"b becomes "a""b".
std::string csvField(std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(field);
    }
    std::string quoted = "\"";
    for (const char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string rightAligned(std::string_view text, size_t width) {
    return std::string(width > text::displayColumns(text) ? width - text::displayColumns(text) : 0, ' ') +
           std::string(text);
}

std::string textTable(const Summary& summary) {
    constexpr std::string_view kPlanHeading = "计划";
    // Starting from the heading's own width keeps the heading aligned when every name is shorter
    // than it, or when there are no plans.
    size_t nameWidth = text::displayColumns(kPlanHeading);
    for (const PlanTally& plan : summary.plans) {
        nameWidth = std::max(nameWidth, text::displayColumns(plan.name()));
    }
    const std::vector<double> adjusted = summary.adjustedPValues();
    const std::vector<Verdict> verdicts = summary.verdicts();
    std::string out = std::to_string(summary.draws) + " 期开奖，每天 " +
                      std::to_string(summary.issuesPerDay) + " 期；期望：随机开奖给同样的行的中奖率\n\n";
    // The headings over the columns of the line below, each as wide as its column.
    out += padded(kPlanHeading, nameWidth) + "  " + rightAligned("期数", 6) + " " + rightAligned("行数", 7) +
           " " + rightAligned("中数", 7) + " " + rightAligned("中奖率", 9) + " " + rightAligned("期望", 9) +
           " " + rightAligned("z", 7) + " " + rightAligned("p 值", 8) + " " + rightAligned("Holm p", 8) +
           "  结论\n";
    char line[256];
    for (size_t i = 0; i < summary.plans.size(); ++i) {
        const PlanTally& plan = summary.plans[i];
        // The widths must match the headings above: %8.2f and its percent sign fill the 9 columns
        // of 中奖率. The name stays out of this format because printf widths count bytes and a long
        // name could overrun the buffer. The casts fit int64_t to %lld on platforms where it is a
        // plain long.
        std::snprintf(line, sizeof line, "%6d %7lld %7lld %8.2f%% %8.2f%% %7.2f %8.4f %8.4f  ", plan.window(),
                      static_cast<long long>(plan.rows()), static_cast<long long>(plan.hits()),
                      100 * plan.hitRate(), 100 * plan.expectedRate(), plan.z(), plan.pValue(), adjusted[i]);
        out += padded(plan.name(), nameWidth) + "  " + line + std::string(verdictText(verdicts[i])) + "\n";
    }
    out += "\nHolm p：按比较的 " + std::to_string(summary.plans.size()) +
           " 个计划调整后的 p 值（Holm）；单独一个计划保留自己的 p 值。\n"
           "结论：Holm p 不小于 0.05 时为 与随机一致，计划中得和随机开奖一样多；否则为 高于随机（更多）\n"
           "或 低于随机（更少）。\n";
    return out;
}

std::string csvTable(const Summary& summary) {
    const std::vector<double> adjusted = summary.adjustedPValues();
    const std::vector<Verdict> verdicts = summary.verdicts();
    // The headings must stay in the order of the fields appended below. Rates are fractions here,
    // 0.250000 where the text table shows 25.00%.
    std::string out = "plan,window,rows,hits,hit_rate,expected_rate,z,p_value,p_holm,verdict\n";
    for (size_t i = 0; i < summary.plans.size(); ++i) {
        const PlanTally& plan = summary.plans[i];
        out += csvField(plan.name()) + "," + std::to_string(plan.window()) + "," +
               std::to_string(plan.rows()) + "," + std::to_string(plan.hits()) + "," +
               formatted("%.6f", plan.hitRate()) + "," + formatted("%.6f", plan.expectedRate()) + "," +
               formatted("%.4f", plan.z()) + "," + formatted("%.6f", plan.pValue()) + "," +
               formatted("%.6f", adjusted[i]) + "," + std::string(verdictText(verdicts[i])) + "\n";
    }
    return out;
}

std::string jsonDocument(const Summary& summary) {
    const std::vector<double> adjusted = summary.adjustedPValues();
    const std::vector<Verdict> verdicts = summary.verdicts();
    // Made an array explicitly, so a summary without plans gives [] and not null.
    nlohmann::ordered_json plans = nlohmann::ordered_json::array();
    for (size_t i = 0; i < summary.plans.size(); ++i) {
        const PlanTally& plan = summary.plans[i];
        nlohmann::ordered_json entry;
        entry["plan"] = plan.name();
        entry["window"] = plan.window();
        entry["rows"] = plan.rows();
        entry["hits"] = plan.hits();
        entry["hitRate"] = plan.hitRate();
        entry["expectedRate"] = plan.expectedRate();
        // JSON has no infinity, so an infinite z is written as null, the value of a
        // default-constructed json.
        entry["z"] = std::isfinite(plan.z()) ? nlohmann::ordered_json(plan.z()) : nlohmann::ordered_json();
        entry["pValue"] = plan.pValue();
        entry["pHolm"] = adjusted[i];
        entry["verdict"] = verdictText(verdicts[i]);
        plans.push_back(std::move(entry));
    }
    nlohmann::ordered_json document;
    document["draws"] = summary.draws;
    document["issuesPerDay"] = summary.issuesPerDay;
    document["plans"] = std::move(plans);
    return document.dump(2) + "\n";
}

} // namespace

const std::vector<std::string>& standardPlans() {
    static const std::vector<std::string> names{
        "五星独胆", "前中后组三复式", "五星和值单双", "五星和值大小", "后一单双",        "后一大小",
        "后一五码", "后三组六复式",   "后三组三复式", "后二单式50注", "前三复式5*5*5注",
    };
    return names;
}

// Names keep the order of their first appearance: the texts "A B" and "B C" give A, B, C. A name
// is moved out only after the search, which still needs its text.
std::vector<std::string> distinctPlanNames(const std::vector<std::string>& namesTexts) {
    std::vector<std::string> names;
    for (const std::string& text : namesTexts) {
        for (std::string& name : plans::planNamesOf(text)) {
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(std::move(name));
            }
        }
    }
    return names;
}

std::vector<std::string> summaryPlanNames(const ReportOptions& report) {
    // The standard set goes first, so a --plan that repeats one of its names adds nothing and is
    // not counted as a further comparison.
    std::vector<std::string> texts = report.all ? standardPlans() : std::vector<std::string>();
    texts.insert(texts.end(), report.planNames.begin(), report.planNames.end());
    return distinctPlanNames(texts);
}

std::string_view verdictText(Verdict verdict) {
    switch (verdict) {
    case Verdict::Above:
        return "高于随机";
    case Verdict::Below:
        return "低于随机";
    case Verdict::Consistent:
        break;
    }
    return "与随机一致";
}

PlanTally::PlanTally(std::string name, int32_t window, bool keepRows)
    : name_(std::move(name)), window_(window), keepRows_(keepRows) {}

// Each row is a trial with its own chance p, adding p to the expected hits and p(1 - p) to the
// variance. A hit at 0.5 and a miss at 0.2 give 1 hit against 0.7 expected with variance 0.25 +
// 0.16 = 0.41, so z is 0.3 / √0.41, about 0.47.
void PlanTally::add(RowOutcome row) {
    ++rows_;
    hits_ += row.hit ? 1 : 0;
    expectedHits_ += row.chance;
    variance_ += row.chance * (1 - row.chance);
    if (keepRows_) {
        outcomes_.push_back(row);
    }
}

double PlanTally::hitRate() const {
    return rows_ == 0 ? 0 : static_cast<double>(hits_) / static_cast<double>(rows_);
}

double PlanTally::expectedRate() const {
    return rows_ == 0 ? 0 : expectedHits_ / static_cast<double>(rows_);
}

double PlanTally::z() const {
    const double excess = static_cast<double>(hits_) - expectedHits_;
    if (variance_ > 0) {
        return excess / std::sqrt(variance_);
    }
    // Every row was certain to hit or to miss: only the certain count is consistent with chance.
    constexpr double kRoundingSlack = 1e-6;
    // Without rows the excess is 0 and so is z. One hit in a row of chance 0 gives an excess of 1
    // and +infinity; a miss in a row of chance 1 gives -infinity.
    return std::fabs(excess) < kRoundingSlack ? 0 : std::copysign(INFINITY, excess);
}

double PlanTally::pValue() const {
    return draws::twoSidedNormalPValue(z());
}

Verdict PlanTally::verdict() const {
    return verdictAt(pValue());
}

// The p-value decides only whether the plan differs from chance; the direction comes from this
// tally's own z. Pass the p-value belonging to this plan. A value exactly at the level still
// counts as consistent.
Verdict PlanTally::verdictAt(double pValue) const {
    if (pValue >= draws::kSignificanceLevel) {
        return Verdict::Consistent;
    }
    return z() > 0 ? Verdict::Above : Verdict::Below;
}

// Holm's method needs all p-values at once. For 0.01, 0.04 and 0.03 it gives 0.03, 0.06 and 0.06:
// the second plan, significant alone, no longer is among three. Adding or removing a plan can
// therefore change the verdicts of the others.
std::vector<double> Summary::adjustedPValues() const {
    std::vector<double> pValues;
    for (const PlanTally& plan : plans) {
        pValues.push_back(plan.pValue());
    }
    return draws::holmAdjusted(pValues);
}

std::vector<Verdict> Summary::verdicts() const {
    const std::vector<double> adjusted = adjustedPValues();
    std::vector<Verdict> verdicts;
    for (size_t i = 0; i < plans.size(); ++i) {
        verdicts.push_back(plans[i].verdictAt(adjusted[i]));
    }
    return verdicts;
}

std::string summaryText(const Summary& summary, ReportFormat format) {
    switch (format) {
    case ReportFormat::Csv:
        return csvTable(summary);
    case ReportFormat::Json:
        return jsonDocument(summary);
    case ReportFormat::Text:
        break;
    }
    return textTable(summary);
}

} // namespace backtest
