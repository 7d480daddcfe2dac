#pragma once
// draw-stats: the statistics views of a draw history (draws/draw_statistics.h), each figure beside its
// chance under random draws, as text for a person, CSV or JSON. The history is read as plan-backtest
// reads it (draws/draw_history.h), from a file or standard input.

#include "base/result.h"
#include "cli/command_line.h"
#include "draws/draw_statistics.h"
#include "draws/timetable.h"
#include "tools/common/tool_options.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace drawstats {

struct Options {
    int32_t window = draws::kDefaultStatisticsWindow; // --window: the draws the counts cover
    tools::OutputFormat format = tools::OutputFormat::Text;
    // --issues-per-day: the lottery's N, which bounds the sequences of CSV and JSON draws
    int32_t issuesPerDay = draws::Timetable::standard().issuesPerDay();
    std::string inputPath; // FILE; empty or "-" reads standard input
    cli::Request request = cli::Request::Run;
};

// The table of the command line, each option read into `options`.
cli::CommandLine commandLine(Options& options);

// Reads the command line (without the program name).
base::Result<Options> parseOptions(const std::vector<std::string>& arguments);

// Counts every draw of the history, oldest first; results that are not five digits are passed over.
// A failure on a bad line or draw, or when no draw is left to count.
base::Result<draws::DrawStatistics> countHistory(std::string_view history, const Options& options);

std::string statisticsReport(const draws::DrawStatistics& statistics, tools::OutputFormat format);

} // namespace drawstats
