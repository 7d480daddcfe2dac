#pragma once
// plan-backtest: replays a draw history through the plans of a plan name and writes the plan text the
// client would show after it, so a plan can be judged over any stretch of past draws.

#include <cstdint>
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

} // namespace backtest
