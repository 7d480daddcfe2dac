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
inline constexpr int32_t kMaxWindow = 120;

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

// One draw of the history, as the plans consume it.
struct HistoryDraw {
    std::string issue;       // date and sequence: 20170204053
    std::string_view result; // the five digits (a view into the history text)
    int32_t salt = 0;        // the draw's seedBase
};

// Lines of date|+|sequence|+|time|+|result|+|seedBase, newest first, CR LF or LF; the last line end
// may be missing. False with a message naming the line when a line does not hold five fields. The
// draws view into `text`, which must outlive them.
bool parseHistory(std::string_view text, std::vector<HistoryDraw>& draws, std::string& error);

// Adds the plans, replays the draws oldest first and gives the plan text of the plan shown. False with
// a message when a name adds no plan or the plan shown is not one of the plans added.
bool runBacktest(const Options& options, const std::vector<HistoryDraw>& newestFirst, std::string& planText,
                 std::string& error);

} // namespace backtest
