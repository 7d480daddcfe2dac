#include "tools/plan-backtest/summary.h"

#include "plans/plan_view.h"
#include "text/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace backtest {
namespace {

// Below this two-sided p-value a plan's hits are no longer what chance gives.
constexpr double kSignificance = 0.05;

constexpr std::string_view kFormatNames[] = {"text", "csv", "json"};

// Columns a character takes in a terminal: two for the CJK characters of plan names and verdicts
// (U+2E80 on), one for the others.
size_t displayWidth(std::string_view text) {
    constexpr char32_t kFirstWide = 0x2E80;
    constexpr unsigned kContinuationBits = 6;
    size_t width = 0;
    while (!text.empty()) {
        const size_t size = text::utf8CharSize(text);
        char32_t point = static_cast<unsigned char>(text[0]) & (size == 1 ? 0x7F : 0x3F >> (size - 1));
        for (size_t i = 1; i < size; ++i) {
            point = (point << kContinuationBits) | (static_cast<unsigned char>(text[i]) & 0x3F);
        }
        width += point >= kFirstWide ? 2 : 1;
        text.remove_prefix(size);
    }
    return width;
}

std::string padded(std::string_view text, size_t width) {
    std::string out(text);
    out.append(width > displayWidth(text) ? width - displayWidth(text) : 0, ' ');
    return out;
}

std::string formatted(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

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

std::string textTable(const Summary& summary) {
    size_t nameWidth = displayWidth("plan");
    for (const PlanTally& plan : summary.plans) {
        nameWidth = std::max(nameWidth, displayWidth(plan.name()));
    }
    std::string out = std::to_string(summary.draws) + " draws, " + std::to_string(summary.issuesPerDay) +
                      " issues a day; expected: the hit rate random draws give the same rows\n\n";
    char line[256];
    std::snprintf(line, sizeof line, "%6s %7s %7s %9s %9s %7s %8s  %s\n", "window", "rows", "hits",
                  "hit rate", "expected", "z", "p-value", "verdict");
    out += padded("plan", nameWidth) + "  " + line;
    for (const PlanTally& plan : summary.plans) {
        std::snprintf(line, sizeof line, "%6d %7lld %7lld %8.2f%% %8.2f%% %7.2f %8.4f  ", plan.window(),
                      static_cast<long long>(plan.rows()), static_cast<long long>(plan.hits()),
                      100 * plan.hitRate(), 100 * plan.expectedRate(), plan.z(), plan.pValue());
        out += padded(plan.name(), nameWidth) + "  " + line + std::string(verdictText(plan.verdict())) + "\n";
    }
    out += "\nverdict: 与随机一致 when the two-sided p-value is 0.05 or more: the plan hits as often as\n"
           "random draws would; otherwise 高于随机 (more often) or 低于随机 (less often).\n";
    return out;
}

std::string csvTable(const Summary& summary) {
    std::string out = "plan,window,rows,hits,hit_rate,expected_rate,z,p_value,verdict\n";
    for (const PlanTally& plan : summary.plans) {
        out += csvField(plan.name()) + "," + std::to_string(plan.window()) + "," +
               std::to_string(plan.rows()) + "," + std::to_string(plan.hits()) + "," +
               formatted("%.6f", plan.hitRate()) + "," + formatted("%.6f", plan.expectedRate()) + "," +
               formatted("%.4f", plan.z()) + "," + formatted("%.6f", plan.pValue()) + "," +
               std::string(verdictText(plan.verdict())) + "\n";
    }
    return out;
}

std::string jsonDocument(const Summary& summary) {
    nlohmann::ordered_json plans = nlohmann::ordered_json::array();
    for (const PlanTally& plan : summary.plans) {
        nlohmann::ordered_json entry;
        entry["plan"] = plan.name();
        entry["window"] = plan.window();
        entry["rows"] = plan.rows();
        entry["hits"] = plan.hits();
        entry["hitRate"] = plan.hitRate();
        entry["expectedRate"] = plan.expectedRate();
        entry["z"] = std::isfinite(plan.z()) ? nlohmann::ordered_json(plan.z()) : nlohmann::ordered_json();
        entry["pValue"] = plan.pValue();
        entry["verdict"] = verdictText(plan.verdict());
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

bool isReportOption(std::string_view name) {
    return name == "--format" || name == "--plot";
}

bool isReportFlag(std::string_view argument) {
    return argument == "--summary" || argument == "--all";
}

void readReportFlag(std::string_view argument, ReportOptions& report) {
    (argument == "--summary" ? report.summary : report.all) = true;
}

bool readReportOption(std::string_view name, std::string_view value, ReportOptions& report,
                      std::string& error) {
    if (name == "--plot") {
        if (value.empty()) {
            error = "--plot needs a file name";
            return false;
        }
        report.plotPath = value;
        return true;
    }
    const auto* format = std::find(std::begin(kFormatNames), std::end(kFormatNames), value);
    if (format == std::end(kFormatNames)) {
        error = "--format needs text, csv or json, not '" + std::string(value) + "'";
        return false;
    }
    report.format = static_cast<ReportFormat>(format - std::begin(kFormatNames));
    return true;
}

bool checkReportOptions(const ReportOptions& report, std::string& error) {
    if (!report.summary && (report.all || report.format)) {
        error = std::string(report.all ? "--all" : "--format") + " goes with --summary";
        return false;
    }
    return true;
}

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

double twoSidedPValue(double z) {
    return std::erfc(std::fabs(z) / std::sqrt(2.0));
}

PlanTally::PlanTally(std::string name, int32_t window, bool keepRows)
    : name_(std::move(name)), window_(window), keepRows_(keepRows) {}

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
    return std::fabs(excess) < kRoundingSlack ? 0 : std::copysign(INFINITY, excess);
}

double PlanTally::pValue() const {
    return twoSidedPValue(z());
}

Verdict PlanTally::verdict() const {
    if (pValue() >= kSignificance) {
        return Verdict::Consistent;
    }
    return z() > 0 ? Verdict::Above : Verdict::Below;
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
