#include "tools/plan-backtest/backtest.h"

#include "draws/draw_file.h"
#include "draws/draw_record.h"
#include "draws/timetable.h"
#include "plans/plan_replay.h"
#include "plans/plan_view.h"
#include "text/number.h"

#include <algorithm>
#include <charconv>

namespace backtest {
namespace {

constexpr size_t kFieldCount = draws::kDrawTableColumns;
enum Field : size_t { kDate = 0, kSequence = 1, kResult = 3, kSeedBase = 4 };

// A whole number from 1 to `most`, nothing else.
bool readCount(std::string_view value, int32_t most, int32_t& count) {
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), count);
    return ec == std::errc() && end == value.data() + value.size() && count >= 1 && count <= most;
}

std::string windowError(std::string_view value, int32_t issuesPerDay) {
    return "--window needs a whole number from 1 to " + std::to_string(issuesPerDay) +
           " (the issues a day), not '" + std::string(value) + "'";
}

using LineFields = std::string_view[kFieldCount];

// Splits one line (its CR, if any, dropped) into `fields`; returns how many fields it holds.
size_t splitLine(std::string_view line, LineFields& fields) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return draws::splitDrawTableLine(line, fields);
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

} // namespace

std::string usageText() {
    return "Usage: plan-backtest --plan NAME [--window N] [--issues-per-day N] [--key TEXT] [FILE]\n"
           "\n"
           "Replays a draw history through the forecast plans of NAME and prints the plan text\n"
           "with its hit statistics, exactly as the client shows it (UTF-8, CR LF line ends).\n"
           "\n"
           "  --plan NAME         one plan name, for example 后一大小, 后三组六复式 or 后二单式50注\n"
           "  --window N          issues one forecast stays open, 1 to the issues a day (default 3)\n"
           "  --issues-per-day N  the lottery's issues a day, 1 to " +
           std::to_string(draws::kMostIssuesPerDay) + " (default " + std::to_string(kDefaultIssuesPerDay) +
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
           "  --help              this text\n"
           "\n"
           "Exit status: 0 on success, 2 on a bad option, an unreadable file, a bad line\n"
           "or a plan name that names no plan.\n";
}

namespace {

// One option with its value; false with a message when the value does not fit.
bool applyOption(std::string_view name, std::string_view value, Options& options, std::string& error) {
    if (name == "--plan") {
        options.planName = value;
    } else if (name == "--window") {
        if (!readCount(value, draws::kMostIssuesPerDay, options.window)) {
            error = windowError(value, options.issuesPerDay);
            return false;
        }
    } else if (name == "--issues-per-day") {
        if (!readCount(value, draws::kMostIssuesPerDay, options.issuesPerDay)) {
            error = "--issues-per-day needs a whole number from 1 to " +
                    std::to_string(draws::kMostIssuesPerDay) + ", not '" + std::string(value) + "'";
            return false;
        }
    } else {
        options.key = std::string(value);
    }
    return true;
}

} // namespace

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
            std::string_view name = argument;
            std::string_view value;
            bool hasValue = false;
            if (const size_t equals = argument.find('='); equals != std::string_view::npos) {
                name = argument.substr(0, equals);
                value = argument.substr(equals + 1);
                hasValue = true;
            }
            if (name != "--plan" && name != "--window" && name != "--key" && name != "--issues-per-day") {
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
            if (!applyOption(name, value, options, error)) {
                return false;
            }
            planGiven = planGiven || name == "--plan";
            continue;
        }
        if (inputGiven) {
            error = "more than one FILE: " + std::string(argument);
            return false;
        }
        options.inputPath = argument;
        inputGiven = true;
    }
    if (!planGiven && !options.help) {
        error = "--plan NAME is required";
        return false;
    }
    if (options.window > options.issuesPerDay) {
        error = windowError(std::to_string(options.window), options.issuesPerDay);
        return false;
    }
    return true;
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

namespace {

// The draws of a draw table, from its last line to its first, read in place.
bool replayDrawTable(plans::PlanManager& manager, const plans::PlanSettings& settings,
                     std::string_view history, std::string& error) {
    if (!checkHistory(history, error)) {
        return false;
    }
    HistoryFromTheEnd oldestFirst(history);
    plans::replayPlans(manager, settings,
                       [&oldestFirst](plans::PastDraw& draw) { return oldestFirst.next(draw); });
    return true;
}

// The draws of CSV or feed JSON, checked, in issue order.
bool replayCheckedDraws(plans::PlanManager& manager, const plans::PlanSettings& settings,
                        std::string_view history, std::string& error) {
    draws::DrawFileRead read = draws::readDrawFile(history, settings.issuesPerDay);
    if (!read.ok) {
        error = std::move(read.error);
        return false;
    }
    draws::sortOldestFirst(read.draws);
    std::reverse(read.draws.begin(), read.draws.end()); // the replay takes them newest first
    plans::replayPlans(manager, settings, read.draws);
    return true;
}

bool replayHistory(plans::PlanManager& manager, const plans::PlanSettings& settings, std::string_view history,
                   std::string& error) {
    if (draws::detectDrawFileForm(history) == draws::DrawFileForm::DrawTable) {
        return replayDrawTable(manager, settings, history, error);
    }
    return replayCheckedDraws(manager, settings, history, error);
}

} // namespace

bool runBacktest(const Options& options, std::string_view history, std::string& planText,
                 std::string& error) {
    plans::PlanSettings settings;
    settings.planNames = plans::planNamesOf(options.planName);
    settings.window = options.window;
    settings.key = options.key.value_or("");
    settings.issuesPerDay = options.issuesPerDay;
    plans::PlanManager manager;
    plans::setUpPlans(manager, settings);
    for (const std::string& name : settings.planNames) {
        if (!name.empty() && manager.findPlan(name) == 0) {
            error = "unknown or refused plan name: " + name;
            return false;
        }
    }
    if (manager.findPlan(options.planName) == 0) {
        error = "the plan shown must be one plan name, not '" + options.planName + "'";
        return false;
    }
    if (!replayHistory(manager, settings, history, error)) {
        return false;
    }

    const std::vector<draws::DrawRecord> noDraws;
    const plans::PlanViewSettings viewSettings;
    plans::PlanView view(manager, noDraws, viewSettings);
    view.setTarget(nullptr, options.planName);
    planText = view.planText();
    return true;
}

} // namespace backtest
