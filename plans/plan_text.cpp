// PlanManager: the plan text.
#include "plans/plan_manager.h"

namespace plans {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Bytes of a row's line besides the name, the prefix and the forecast, for reserving the text.
constexpr size_t kRowLineBytes = 48;

void appendStatus(std::string& out, const PlanRow& row) {
    if (row.state == RowState::Pending) {
        out += "等开";
        return;
    }
    out += row.settledSeq;
    out += '-';
    out += row.settledDraw;
    out += row.state == RowState::Hit ? "→中" : "→无";
}

// The row's line without its line end; a plan of another display mode writes the window alone.
void appendRow(std::string& out, const Plan& plan, const PlanRow& row, std::string_view prefix) {
    out += row.firstSeq;
    if (plan.window != 1) {
        out += "→";
        out += row.lastSeq;
    }
    out += "期 ";
    if (plan.displayMode == DisplayMode::Inline) {
        out += prefix;
        out += plan.name;
        out += "【";
        out += row.forecast;
        out += "】 ";
        appendStatus(out, row);
    } else if (plan.displayMode == DisplayMode::Listing) {
        out += prefix;
        out += plan.name;
        out += ' ';
        appendStatus(out, row);
    }
}

} // namespace

std::string PlanManager::renderRow(const Plan& plan, const PlanRow& row, std::string_view prefix) {
    std::string out;
    appendRow(out, plan, row, prefix);
    return out;
}

std::string PlanManager::renderPlan(const Plan& plan, std::string_view prefix) {
    const size_t forecastBytes =
        plan.displayMode == DisplayMode::Inline && !plan.rows.empty() ? plan.rows.back().forecast.size() : 0;
    std::string out;
    out.reserve(plan.rows.size() * (kRowLineBytes + prefix.size() + plan.name.size() + forecastBytes));
    for (const PlanRow& row : plan.rows) {
        appendRow(out, plan, row, prefix);
        if (plan.displayMode == DisplayMode::Inline || plan.displayMode == DisplayMode::Listing) {
            out += kLineEnd;
        }
    }
    if (plan.displayMode == DisplayMode::Listing && !plan.rows.empty()) {
        out += kLineEnd;
        out += kLineEnd;
        out += ' ';
        out += plan.rows.back().forecast;
        out += kLineEnd;
    }
    return out;
}

} // namespace plans
