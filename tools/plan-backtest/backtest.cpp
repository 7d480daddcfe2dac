#include "tools/plan-backtest/backtest.h"

#include "draws/draw_record.h"
#include "draws/timetable.h"
#include "plans/hit_odds.h"
#include "plans/plan_replay.h"
#include "plans/plan_view.h"
#include "text/number.h"

#include <charconv>

namespace backtest {
namespace {

constexpr size_t kFieldCount = draws::kDrawTableColumns;
enum Field : size_t { kDate = 0, kSequence = 1, kResult = 3, kSeedBase = 4 };

// Splits like the system's splitting rule (a separator at the very end adds no empty field), without
// copying; at most `limit` fields are kept, the count goes on.
size_t splitFields(std::string_view line, std::string_view separator, std::string_view* fields,
                   size_t limit) {
    size_t count = 0;
    while (!line.empty()) {
        const size_t at = line.find(separator);
        const std::string_view field = line.substr(0, at);
        if (count < limit) {
            fields[count] = field;
        }
        ++count;
        if (at == std::string_view::npos) {
            break;
        }
        line.remove_prefix(at + separator.size());
    }
    return count;
}

bool readWindow(std::string_view value, int32_t& window) {
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), window);
    return ec == std::errc() && end == value.data() + value.size() && window >= 1 && window <= maxWindow();
}

using LineFields = std::string_view[kFieldCount];

// Splits one line (its CR, if any, dropped) into `fields`; returns how many fields it holds.
size_t splitLine(std::string_view line, LineFields& fields) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return splitFields(line, draws::kDrawTableSeparator, fields, kFieldCount);
}

// The draws of a checked history, oldest first: its lines from the end of the text backwards.
class HistoryFromTheEnd {
public:
    explicit HistoryFromTheEnd(std::string_view history) : rest_(history) {
        if (!rest_.empty() && rest_.back() == '\n') {
            rest_.remove_suffix(1);
        }
    }

    bool next(plans::PastDraw& draw) {
        if (rest_.empty()) {
            return false;
        }
        const size_t newline = rest_.rfind('\n');
        const std::string_view line = newline == std::string_view::npos ? rest_ : rest_.substr(newline + 1);
        rest_.remove_suffix(rest_.size() - (newline == std::string_view::npos ? 0 : newline));
        LineFields fields;
        splitLine(line, fields);
        issue_.assign(fields[kDate]).append(fields[kSequence]);
        draw = plans::PastDraw{issue_, fields[kResult], text::textToInt(fields[kSeedBase])};
        return true;
    }

private:
    std::string_view rest_;
    std::string issue_;
};

// Takes a plan's closed rows, those before its open row, into its tally (the settled ones) and drops
// them. With no reset after misses the replay reads no row but the open one again, so a history of
// years takes the memory of a few rows a plan.
void takeClosedRows(plans::Plan& plan, int32_t issuesPerDay, plans::HitOdds& odds, PlanTally& tally) {
    while (plan.rows.size() > 1) {
        const plans::PlanRow& row = plan.rows.front();
        if (row.state != plans::RowState::Pending) {
            const int32_t hits = odds.hits(*plan.forecaster, row.forecast);
            const int32_t issues = plans::rowIssues(row.firstSeq, row.lastSeq, issuesPerDay);
            tally.add({plans::rowHitChance(hits, issues), row.state == plans::RowState::Hit});
        }
        plan.rows.pop_front();
    }
}

} // namespace

int32_t maxWindow() {
    return draws::Timetable::standard().issuesPerDay();
}

std::string usageText() {
    constexpr size_t kNamesALine = 6;
    std::string standard;
    for (size_t i = 0; i < standardPlans().size(); ++i) {
        standard += (i == 0 ? "" : i % kNamesALine == 0 ? "\n                 " : " ") + standardPlans()[i];
    }
    return "Usage: plan-backtest --plan NAME [--window N] [--key TEXT] [FILE]\n"
           "       plan-backtest --summary (--plan NAME... | --all) [--format text|csv|json]\n"
           "                     [--window N] [--key TEXT] [FILE]\n"
           "       either of them with --plot FILE.svg\n"
           "\n"
           "Replays a draw history through the forecast plans of NAME and prints the plan text\n"
           "with its hit statistics, exactly as the client shows it (UTF-8, CR LF line ends).\n"
           "\n"
           "  --plan NAME    one plan name, for example 后一大小, 后三组六复式 or 后二单式50注\n"
           "  --window N     issues one forecast stays open, 1 to " +
           std::to_string(maxWindow()) +
           " (default 3)\n"
           "  --key TEXT     plan key: starts every plan line and moves every seed\n"
           "  FILE           draw table, newest draw first, one draw a line:\n"
           "                 date|+|sequence|+|time|+|result|+|seedBase (CR LF or LF);\n"
           "                 standard input when missing or -\n"
           "  --summary      instead of the plan text, one line a plan: its settled rows (Hit or\n"
           "                 Miss), hits, hit rate, the rate random draws give the same rows, z, the\n"
           "                 two-sided p-value and the verdict: 与随机一致 when the p-value is 0.05\n"
           "                 or more, otherwise 高于随机 or 低于随机; --plan may be given again\n"
           "  --all          with --summary, the standard set of the eleven bet types:\n"
           "                 " +
           standard +
           "\n"
           "  --format F     the summary as text (default), csv or json\n"
           "  --plot FILE    also draws each plan's running hit rate against the rate of chance,\n"
           "                 with its 95% band, into FILE as SVG\n"
           "  --help         this text\n"
           "\n"
           "Exit status: 0 on success, 2 on a bad option, an unreadable file, a bad line\n"
           "or a plan name that names no plan.\n";
}

bool parseOptions(const std::vector<std::string_view>& arguments, Options& options, std::string& error) {
    bool planGiven = false;
    bool inputGiven = false;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            if (argument == "--") {
                optionsEnded = true;
                continue;
            }
            if (argument == "--help" || argument == "-h") {
                options.help = true;
                continue;
            }
            if (isReportFlag(argument)) {
                readReportFlag(argument, options.report);
                continue;
            }
            std::string_view name = argument;
            std::string_view value;
            bool hasValue = false;
            if (const size_t equals = argument.find('='); equals != std::string_view::npos) {
                name = argument.substr(0, equals);
                value = argument.substr(equals + 1);
                hasValue = true;
            }
            if (name != "--plan" && name != "--window" && name != "--key" && !isReportOption(name)) {
                error = "unknown option: " + std::string(argument);
                return false;
            }
            if (!hasValue) {
                if (i + 1 >= arguments.size()) {
                    error = "option " + std::string(name) + " needs a value";
                    return false;
                }
                value = arguments[++i];
            }
            if (name == "--plan") {
                options.planName = value;
                options.report.planNames.emplace_back(value);
                planGiven = true;
            } else if (name == "--window") {
                if (!readWindow(value, options.window)) {
                    error = "--window needs a whole number from 1 to " + std::to_string(maxWindow()) +
                            ", not '" + std::string(value) + "'";
                    return false;
                }
            } else if (name == "--key") {
                options.key = std::string(value);
            } else if (!readReportOption(name, value, options.report, error)) {
                return false;
            }
            continue;
        }
        if (inputGiven) {
            error = "more than one FILE: " + std::string(argument);
            return false;
        }
        options.inputPath = argument;
        inputGiven = true;
    }
    if (options.help) {
        return true;
    }
    if (!planGiven && !(options.report.summary && options.report.all)) {
        error = "--plan NAME is required";
        return false;
    }
    return checkReportOptions(options.report, error);
}

bool checkHistory(std::string_view history, std::string& error) {
    size_t lineNumber = 0;
    while (!history.empty()) {
        ++lineNumber;
        const size_t newline = history.find('\n');
        const std::string_view line = history.substr(0, newline);
        history.remove_prefix(newline == std::string_view::npos ? history.size() : newline + 1);
        LineFields fields;
        if (const size_t count = splitLine(line, fields); count != kFieldCount) {
            error = "line " + std::to_string(lineNumber) + ": expected " + std::to_string(kFieldCount) +
                    " fields separated by \"" + std::string(draws::kDrawTableSeparator) + "\", found " +
                    std::to_string(count);
            return false;
        }
    }
    return true;
}

plans::PlanSettings planSettingsOf(const Options& options, std::vector<std::string> planNames) {
    plans::PlanSettings settings;
    settings.planNames = std::move(planNames);
    settings.window = options.window;
    settings.key = options.key.value_or("");
    return settings;
}

bool replayHistory(const plans::PlanSettings& settings, std::string_view history, plans::PlanManager& manager,
                   const std::function<void()>& betweenDraws, int64_t& draws, std::string& error) {
    plans::setUpPlans(manager, settings);
    for (const std::string& name : settings.planNames) {
        if (!name.empty() && manager.findPlan(name) == 0) {
            error = "unknown or refused plan name: " + name;
            return false;
        }
    }
    if (!checkHistory(history, error)) {
        return false;
    }
    HistoryFromTheEnd oldestFirst(history);
    draws = 0;
    plans::replayPlans(manager, settings, [&](plans::PastDraw& draw) {
        if (betweenDraws) {
            betweenDraws();
        }
        const bool more = oldestFirst.next(draw);
        draws += more ? 1 : 0;
        return more;
    });
    return true;
}

bool runBacktest(const Options& options, std::string_view history, std::string& planText,
                 std::string& error) {
    const plans::PlanSettings settings = planSettingsOf(options, plans::planNamesOf(options.planName));
    plans::PlanManager manager;
    int64_t draws = 0;
    if (!replayHistory(settings, history, manager, nullptr, draws, error)) {
        return false;
    }
    if (manager.findPlan(options.planName) == 0) {
        error = "the plan shown must be one plan name, not '" + options.planName + "'";
        return false;
    }
    const std::vector<draws::DrawRecord> noDraws;
    const plans::PlanViewSettings viewSettings;
    plans::PlanView view(manager, noDraws, viewSettings);
    view.setTarget(nullptr, options.planName);
    planText = view.planText();
    return true;
}

bool runSummary(const Options& options, std::string_view history, Summary& summary, std::string& error) {
    const std::vector<std::string> names =
        options.report.summary ? summaryPlanNames(options.report) : distinctPlanNames({options.planName});
    const plans::PlanSettings settings = planSettingsOf(options, names);
    const bool keepRows = !options.report.plotPath.empty();
    plans::PlanManager manager;
    plans::HitOdds odds;
    summary = Summary{};
    const auto takeSettledRows = [&] {
        if (summary.plans.empty()) { // before the first draw: the plans as set up
            for (const plans::Plan& plan : manager.plans()) {
                summary.plans.emplace_back(plan.name, plan.window, keepRows);
            }
        }
        for (size_t i = 0; i < summary.plans.size(); ++i) {
            takeClosedRows(*manager.planAt(static_cast<int32_t>(i) + 1), manager.issuesPerDay(), odds,
                           summary.plans[i]);
        }
    };
    if (!replayHistory(settings, history, manager, takeSettledRows, summary.draws, error)) {
        return false;
    }
    summary.issuesPerDay = manager.issuesPerDay();
    return true;
}

} // namespace backtest
