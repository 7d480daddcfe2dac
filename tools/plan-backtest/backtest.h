#pragma once
// plan-backtest: replays a draw history through the plans of a plan name and writes the plan text the
// client would show after it, so a plan can be judged over any stretch of past draws; or, with
// --summary, each plan's hits against what chance gives (summary.h), and with --plot the same as a
// picture (plot.h).

#include "plans/plan_replay.h"
#include "tools/plan-backtest/summary.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backtest {

inline constexpr int32_t kDefaultWindow = 3;

// The longest window: a day's issues.
int32_t maxWindow();

struct Options {
    std::string planName;            // --plan: the plans to add, and the plan shown
    int32_t window = kDefaultWindow; // --window: issues one forecast stays open
    std::optional<std::string> key;  // --key: the plan key (line prefix and seed)
    std::string inputPath;           // FILE; empty or "-" reads standard input
    bool help = false;               // --help
    ReportOptions report;            // --summary, --all, --format, --plot and every --plan
};

std::string usageText();

// Reads the command line (without the program name); false with a message on a bad option.
bool parseOptions(const std::vector<std::string_view>& arguments, Options& options, std::string& error);

// A history is a draw table text: lines of date|+|sequence|+|time|+|result|+|seedBase, newest first,
// CR LF or LF, the last line end optional. False with a message naming the first line that does not
// hold five fields.
bool checkHistory(std::string_view history, std::string& error);

// Replays the draws of the history through the plans (plans/plan_replay.h: oldest first, each with its
// seedBase as salt) and gives the plan text of the plan shown. False with a message when a name adds no
// plan, the plan shown is not one of the plans added, or the history has a bad line. Only the plans'
// rows are kept: the draws are read in place, newest last.
bool runBacktest(const Options& options, std::string_view history, std::string& planText, std::string& error);

// The settings of the replay: the options' window and key for the plans of the names.
plans::PlanSettings planSettingsOf(const Options& options, std::vector<std::string> planNames);

// Sets the plans up and replays the history through them, oldest first; betweenDraws runs before each
// draw and once after the last, and `draws` counts the draws read. False with a message when a name adds
// no plan or the history has a bad line.
bool replayHistory(const plans::PlanSettings& settings, std::string_view history, plans::PlanManager& manager,
                   const std::function<void()>& betweenDraws, int64_t& draws, std::string& error);

// Replays the history through the summary's plans and tallies each plan's settled rows, keeping them
// for a plot when one is asked for. False with a message as replayHistory.
bool runSummary(const Options& options, std::string_view history, Summary& summary, std::string& error);

} // namespace backtest
