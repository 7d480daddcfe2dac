#pragma once
// draw-stats: the statistics views of a draw history (draws/draw_statistics.h), each figure beside its
// chance under random draws, as text for a person, CSV or JSON. The history is read as plan-backtest
// reads it (draws/draw_history.h), from a file or standard input.

#include "draws/draw_statistics.h"
#include "draws/timetable.h"
#include "tools/common/command_line.h"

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
    bool help = false;
};

std::string usageText();

// Reads the command line (without the program name); false with a message on a bad option.
bool parseOptions(const std::vector<std::string_view>& arguments, Options& options, std::string& error);

// Counts every draw of the history, oldest first; results that are not five digits are passed over.
// False with a message on a bad line or draw, or when no draw is left to count.
bool countHistory(std::string_view history, const Options& options, draws::DrawStatistics& statistics,
                  std::string& error);

std::string statisticsReport(const draws::DrawStatistics& statistics, tools::OutputFormat format);

} // namespace drawstats
