/*
 * Replays a draw history through forecast plans and yields either the text of one plan or hit
 * tallies for a set of plans. Both ways share planSettingsOf and replayHistory, which sets the
 * plans up, refuses names that added none and feeds in the draws. runBacktest leaves the rows in
 * the plans and has a PlanView write them afterwards; runSummary steps in between draws and moves
 * closed rows into tallies. Options should come from parseOptions, because the replay does not
 * repeat its checks of one option against another.
 */
#include "tools/plan-backtest/backtest.h"

#include "draws/draw_history.h"
#include "draws/draw_record.h"
#include "draws/timetable.h"
#include "plans/hit_odds.h"
#include "plans/plan_replay.h"
#include "plans/plan_view.h"
#include "tools/common/command_line.h"

#include <algorithm>
#include <functional>

namespace backtest {
namespace {

std::string windowError(std::string_view value, int32_t issuesPerDay) {
    return "--window needs a whole number from 1 to " + std::to_string(issuesPerDay) +
           " (the issues a day), not '" + std::string(value) + "'";
}

// Takes a plan's closed rows, those before its open row, into its tally (the settled ones) and drops
// them. With no reset after misses the replay reads no row but the open one again, so a history of
// years takes the memory of a few rows a plan.
void takeClosedRows(plans::Plan& plan, int32_t issuesPerDay, plans::HitOdds& odds, PlanTally& tally) {
    // The last row is the open one and must stay for the replay to go on, so the loop stops at one
    // row; a plan without rows is passed over as well.
    while (plan.rows.size() > 1) {
        const plans::PlanRow& row = plan.rows.front();
        // A row can be closed and still pending. It is dropped without counting as a hit or a
        // miss.
        if (row.state != plans::RowState::Pending) {
            const int32_t hits = odds.hits(*plan.forecaster, row.forecast);
            // The chance is worked out for each row from its own forecast and length. The issues a
            // day are needed because numbering starts again at 001: with 120 a day, a row from 119
            // to 001 covers three issues, 119, 120 and 001.
            const int32_t issues = plans::rowIssues(row.firstSeq, row.lastSeq, issuesPerDay);
            tally.add({plans::rowHitChance(hits, issues), row.state == plans::RowState::Hit});
        }
        // Has to come last: `row` refers to the front element and is dangling once that is popped.
        plan.rows.pop_front();
    }
}

} // namespace

std::string usageText() {
    constexpr size_t kNamesALine = 6;
    const std::string kIndent = "\n                      ";
    std::string standard;
    for (size_t i = 0; i < standardPlans().size(); ++i) {
        // Six names a line: indexes 6, 12 and so on begin a new indented line, the others follow a
        // blank. The first name is tested for before the remainder, since 0 % 6 is 0 too and would
        // start the list with an extra line break.
        standard += (i == 0 ? "" : i % kNamesALine == 0 ? kIndent : std::string(" ")) + standardPlans()[i];
    }
    return "Usage: plan-backtest --plan NAME [--window N] [--issues-per-day N] [--key TEXT] [FILE]\n"
           "       plan-backtest --summary (--plan NAME... | --all) [--format text|csv|json]\n"
           "                     [--window N] [--issues-per-day N] [--key TEXT] [FILE]\n"
           "       either of them with --plot FILE.svg\n"
           "\n"
           "Replays a draw history through the forecast plans of NAME and prints the plan text\n"
           "with its hit statistics, exactly as the client shows it (UTF-8, CR LF line ends).\n"
           "\n"
           "  --plan NAME         one plan name, for example 后一大小, 后三组六复式 or 后二单式50注\n"
           "  --window N          issues one forecast stays open, 1 to the issues a day (default 3)\n"
           "  --issues-per-day N  the lottery's issues a day, 1 to " +
           std::to_string(draws::kMostIssuesPerDay) + " (default " + std::to_string(Options().issuesPerDay) +
           "): the issue\n"
           "                      after the last one of a day is 001 again\n"
           "  --key TEXT          plan key: starts every plan line and moves every seed\n"
           "  FILE                the draws, standard input when missing or -, in one of three\n"
           "                      forms told apart by their content:\n"
           "                      draw table: one draw a line, newest first, replayed from the\n"
           "                        last line up: date|+|sequence|+|time|+|result|+|seedBase\n"
           "                      CSV: a header line naming the columns issue and result, and\n"
           "                        optionally seedBase and time; rows in any order\n"
           "                      results-feed JSON: {\"data\":[{\"expect\":\"20190709028\",\n"
           "                        \"opencode\":\"5,3,6,6,5\"}, ...]}, optionally with seedbase;\n"
           "                        draws in any order\n"
           "                      CSV and JSON draws are replayed in issue order; one without a\n"
           "                      seedBase gets the one derived from its issue, as the server\n"
           "                      gives it to the client\n"
           "  --summary           instead of the plan text, one line a plan: its settled rows (Hit\n"
           "                      or Miss), hits, hit rate, the rate random draws give the same\n"
           "                      rows, z, the two-sided p-value, that p-value adjusted for the\n"
           "                      number of plans compared (Holm; a plan alone keeps its own) and\n"
           "                      the verdict: 与随机一致 when the adjusted p-value is 0.05 or more,\n"
           "                      otherwise 高于随机 or 低于随机; --plan may be given again\n"
           "  --all               with --summary, the standard set of the eleven bet types:" +
           kIndent + standard +
           "\n"
           "  --format F          the summary as text (default), csv or json\n"
           "  --plot FILE         also draws each plan's running hit rate against the rate of\n"
           "                      chance, with its 95% band, into FILE as SVG\n"
           "  --help              this text\n"
           "\n"
           "Exit status: 0 on success, 2 on a bad option, an unreadable file, a bad line\n"
           "or a plan name that names no plan.\n";
}

namespace {

// One option with its value; false with a message when the value does not fit.
bool applyOption(std::string_view name, std::string_view value, Options& options, std::string& error) {
    if (name == "--plan") {
        // planName keeps only the last --plan, the one runBacktest shows, while the report's list
        // gathers each one given.
        options.planName = value;
        options.report.planNames.emplace_back(value);
    } else if (name == "--window") {
        // Only the general limit is tested here, because --issues-per-day may still follow on the
        // command line; parseOptions compares the two at the end.
        if (!tools::readWholeCount(value, draws::kMostIssuesPerDay, options.window)) {
            error = windowError(value, options.issuesPerDay);
            return false;
        }
    } else if (name == "--issues-per-day") {
        if (!tools::readWholeCount(value, draws::kMostIssuesPerDay, options.issuesPerDay)) {
            error = "--issues-per-day needs a whole number from 1 to " +
                    std::to_string(draws::kMostIssuesPerDay) + ", not '" + std::string(value) + "'";
            return false;
        }
    } else if (name == "--key") {
        options.key = std::string(value);
    } else {
        // What remains was let in by isReportOption and is judged by the report's own reader.
        return readReportOption(name, value, options.report, error);
    }
    return true;
}

// Has to name each option applyOption handles; one left out here would not be read as an option
// with a value.
bool isOptionWithValue(std::string_view name) {
    return name == "--plan" || name == "--window" || name == "--issues-per-day" || name == "--key" ||
           isReportOption(name);
}

} // namespace

bool parseOptions(const std::vector<std::string_view>& arguments, Options& options, std::string& error) {
    // Records that --plan appeared, whatever its value, so the check below does not depend on what
    // planName holds.
    bool planGiven = false;
    const tools::CommandLineSyntax syntax{isOptionWithValue, isReportFlag};
    const auto take = [&](std::string_view name, std::string_view value, std::string& problem) {
        // Flags are sorted out first because applyOption knows only options with a value.
        if (isReportFlag(name)) {
            readReportFlag(name, options.report);
            return true;
        }
        planGiven = planGiven || name == "--plan";
        return applyOption(name, value, options, problem);
    };
    tools::CommonArguments common;
    const bool read = tools::readCommandLine(arguments, syntax, take, common, error);
    options.inputPath = common.inputPath;
    options.help = common.help;
    if (!read) {
        return false;
    }
    // Help skips the checks below, so --help works without a plan name.
    if (options.help) {
        return true;
    }
    // --all stands in for a plan name only together with --summary; without it, --all still ends
    // in this error.
    if (!planGiven && !(options.report.summary && options.report.all)) {
        error = "--plan NAME is required";
        return false;
    }
    // Both values are final only now, so the order of the two options does not matter. The default
    // window is checked too: `--issues-per-day 2` alone is refused, as the default of 3 exceeds
    // it.
    if (options.window > options.issuesPerDay) {
        error = windowError(std::to_string(options.window), options.issuesPerDay);
        return false;
    }
    return checkReportOptions(options.report, error);
}

namespace {

// The settings of the replay: the options' window and key for the plans of the names.
plans::PlanSettings planSettingsOf(const Options& options, std::vector<std::string> planNames) {
    plans::PlanSettings settings;
    settings.planNames = std::move(planNames);
    settings.window = options.window;
    settings.key = options.key.value_or("");
    settings.issuesPerDay = options.issuesPerDay;
    return settings;
}

// Sets the plans up and replays the history through them, oldest first; betweenDraws runs before each
// draw and once after the last, and `draws` counts the draws read. False with a message when a name adds
// no plan or the history has a bad line.
bool replayHistory(const plans::PlanSettings& settings, std::string_view history, plans::PlanManager& manager,
                   const std::function<void()>& betweenDraws, int64_t& draws, std::string& error) {
    plans::setUpPlans(manager, settings);
    // Each name is looked up after the set-up. Plan numbers start at 1, so 0 means that the name
    // added no plan; an empty name is passed over without an error.
    for (const std::string& name : settings.planNames) {
        if (!name.empty() && manager.findPlan(name) == 0) {
            error = "unknown or refused plan name: " + name;
            return false;
        }
    }
    // Opened only after the names have passed, so a wrong plan name is reported before a bad line
    // in the history.
    draws::DrawHistory oldestFirst;
    if (!oldestFirst.open(history, settings.issuesPerDay, error)) {
        return false;
    }
    draws = 0;
    // The replay pulls its draws through this callback until it returns false. The hook runs
    // before next(), and so also on the last call, which finds no draw: three draws make four
    // calls, and the fourth lets the hook see the rows the third draw closed.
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

} // namespace

bool runBacktest(const Options& options, std::string_view history, std::string& planText,
                 std::string& error) {
    const plans::PlanSettings settings = planSettingsOf(options, plans::planNamesOf(options.planName));
    plans::PlanManager manager;
    int64_t draws = 0;
    // No hook is passed, so the closed rows stay in the plans for the view to write.
    if (!replayHistory(settings, history, manager, nullptr, draws, error)) {
        return false;
    }
    // replayHistory checked the names planNamesOf made of planName; this checks planName as a
    // whole, since the view needs it to be the name of a single plan.
    if (manager.findPlan(options.planName) == 0) {
        error = "the plan shown must be one plan name, not '" + options.planName + "'";
        return false;
    }
    // The view is given an empty list of draws. The list and the settings are named variables, not
    // temporaries, so they live as long as the view whether or not it keeps references to them.
    const std::vector<draws::DrawRecord> noDraws;
    const plans::PlanViewSettings viewSettings;
    plans::PlanView view(manager, noDraws, viewSettings);
    view.setTarget(nullptr, options.planName);
    planText = view.planText();
    return true;
}

bool runSummary(const Options& options, std::string_view history, Summary& summary, std::string& error) {
    // Without --summary the tally covers planName alone, which serves a plot drawn beside the plan
    // text.
    const std::vector<std::string> names =
        options.report.summary ? summaryPlanNames(options.report) : distinctPlanNames({options.planName});
    const plans::PlanSettings settings = planSettingsOf(options, names);
    // The tallies are told to keep their rows only when a plot is wanted, as its running hit rate
    // needs them one by one.
    const bool keepRows = !options.report.plotPath.empty();
    plans::PlanManager manager;
    plans::HitOdds odds;
    summary = Summary{};
    // The first call builds the tallies in the manager's order, and later calls rely on it: tally
    // i belongs to plan number i + 1. The hook runs once even for a history without draws, so the
    // plans are then still listed, with nothing settled.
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
    // Both failures of replayHistory come before the hook first runs, so on false `summary` is as
    // reset above, without plans.
    if (!replayHistory(settings, history, manager, takeSettledRows, summary.draws, error)) {
        return false;
    }
    // Read from the manager, as for takeClosedRows, so the summary names the same number the
    // chances were worked out with.
    summary.issuesPerDay = manager.issuesPerDay();
    return true;
}

} // namespace backtest
