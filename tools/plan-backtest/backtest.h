#pragma once
// plan-backtest: replays a draw history through the plans of a plan name and writes the plan text the
// client would show after it, so a plan can be judged over any stretch of past draws; or, with
// --summary, each plan's hits against what chance gives (summary.h), and with --plot the same as a
// picture (plot.h).

#include "base/result.h"
#include "cli/command_line.h"
#include "draws/timetable.h"
#include "plans/plan_replay.h"
#include "tools/plan-backtest/summary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backtest {

inline constexpr int32_t kDefaultWindow = 3;

struct Options {
    std::string planName;            // --plan: the plans to add, and the plan shown
    int32_t window = kDefaultWindow; // --window: issues one forecast stays open, at most a day's issues
    // --issues-per-day: the lottery's N, after which the sequence is 001 again (1 to 999); the standard
    // timetable's unless given
    int32_t issuesPerDay = draws::Timetable::standard().issuesPerDay();
    std::optional<std::string> key; // --key: the plan key (line prefix and seed)
    std::string inputPath;          // FILE; empty or "-" reads standard input
    cli::Request request = cli::Request::Run;
    ReportOptions report; // --summary, --all, --format, --plot and every --plan
};

// The table of the command line, each option read into `options`.
cli::CommandLine commandLine(Options& options);

// Reads the command line (without the program name); a failure on a bad option or a choice that does
// not go with another.
base::Result<Options> parseOptions(const std::vector<std::string>& arguments);

// Replays the draws of the history through the plans (plans/plan_replay.h: oldest first, each with its
// seedBase as salt) and gives the plan text of the plan shown. A draw table is replayed from its last
// line to its first, read in place so that only the plans' rows are kept; CSV and feed JSON are read
// whole, every draw checked (draws/draw_file.h: a draw without a seedBase gets the derived one), and
// replayed in issue order. A failure when a name adds no plan, the plan shown is not one of the plans
// added, or the history has a bad line or draw or none at all.
base::Result<std::string> runBacktest(const Options& options, std::string_view history);

// Replays the history through the summary's plans and tallies each plan's settled rows, keeping them
// for a plot when one is asked for. A failure when a name adds no plan or the history has a bad line or
// draw or none at all.
base::Result<Summary> runSummary(const Options& options, std::string_view history);

} // namespace backtest
