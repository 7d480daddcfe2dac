/*
 * Reads the tool's options and turns the text of a draw history into finished statistics.
 * parseOptions gives the shared command-line reader the names that take a value and a callback
 * that stores each value in Options. countHistory then passes the draws one at a time, oldest
 * first, from a DrawHistory into a HistoryTally, whose result it hands back. Both return false
 * with a message on failure and leave the showing of it to the caller.
 */
#include "tools/draw-stats/draw_stats.h"

#include "draws/draw_history.h"

#include <limits>

namespace drawstats {

// The defaults and limits are put in from the constants and a fresh Options, so the text follows
// when they change.
std::string usageText() {
    return "Usage: draw-stats [--window W] [--format text|csv|json] [--issues-per-day N] [FILE]\n"
           "\n"
           "Counts a draw history and prints, for each position (万 千 百 十 个), each digit's\n"
           "omission (draws since it last came), its record, its count in the last W draws, the\n"
           "chi-square test of those counts, and the current runs of 大/小 and 单/双, each figure\n"
           "beside its chance under random draws; then Holm's adjustment of the five tests and\n"
           "one verdict: 与随机一致 or 偏离随机.\n"
           "\n"
           "  --window W          the draws the counts cover (default " +
           std::to_string(draws::kDefaultStatisticsWindow) +
           "; the whole history when shorter)\n"
           "  --format F          text (default), csv or json\n"
           "  --issues-per-day N  the lottery's issues a day, 1 to " +
           std::to_string(draws::kMostIssuesPerDay) + " (default " + std::to_string(Options().issuesPerDay) +
           ")\n"
           "  FILE                the draws, standard input when missing or -: a draw table (newest\n"
           "                      first), a CSV with the columns issue and result, or results-feed\n"
           "                      JSON, as plan-backtest reads them; a result that is not five\n"
           "                      digits is not a draw and is left out\n"
           "  --help              this text\n"
           "\n"
           "Exit status: 0 on success, 2 on a bad option, an unreadable file, a bad line or a\n"
           "history without a draw.\n";
}

bool parseOptions(const std::vector<std::string_view>& arguments, Options& options, std::string& error) {
    // The second predicate is false for every name: the tool has no flags of its own, and --help
    // comes back through CommonArguments.
    const tools::CommandLineSyntax syntax{[](std::string_view name) {
                                              return name == "--window" || name == "--format" ||
                                                     name == "--issues-per-day";
                                          },
                                          [](std::string_view) { return false; }};
    const auto take = [&](std::string_view name, std::string_view value, std::string& problem) {
        if (name == "--format") {
            return tools::readOutputFormat(value, options.format, problem);
        }
        const bool window = name == "--window";
        // The two counts share one check and differ in limit and target. A window may be as large
        // as 2147483647, since one longer than the history just covers all of it. A name that is
        // neither --format nor --window must be --issues-per-day, as the syntax above admits no
        // fourth.
        const int32_t most = window ? std::numeric_limits<int32_t>::max() : draws::kMostIssuesPerDay;
        if (!tools::readWholeCount(value, most, window ? options.window : options.issuesPerDay)) {
            problem = std::string(name) + " needs a whole number from 1 to " + std::to_string(most) +
                      ", not '" + std::string(value) + "'";
            return false;
        }
        return true;
    };
    tools::CommonArguments common;
    const bool read = tools::readCommandLine(arguments, syntax, take, common, error);
    // Copied even when the reading failed, so the return value has to be looked at before the
    // options are used.
    options.inputPath = common.inputPath;
    options.help = common.help;
    return read;
}

bool countHistory(std::string_view history, const Options& options, draws::DrawStatistics& statistics,
                  std::string& error) {
    draws::DrawHistory oldestFirst;
    // Errors in the history come out here: next() in the loop below only says whether there was
    // another draw.
    if (!oldestFirst.open(history, options.issuesPerDay, error)) {
        return false;
    }
    draws::HistoryTally tally(options.window);
    draws::PastDraw draw;
    while (oldestFirst.next(draw)) {
        tally.add(draw.result);
    }
    // A history can open well and still leave nothing to count. `statistics` is not touched in
    // that case.
    if (tally.draws() == 0) {
        error = "the history holds no draw with a five-digit result";
        return false;
    }
    statistics = tally.statistics();
    return true;
}

} // namespace drawstats
