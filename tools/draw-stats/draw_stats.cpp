/*
 * Describes the statistics tool's command line and turns the text of a draw history into counted
 * statistics. The option table is bound to an Options object, which the shared reader fills, and
 * the window and issues per day found there then steer the counting. Draws are streamed oldest
 * first into a tally, so the history is never held as a list of draws here.
 */
#include "tools/draw-stats/draw_stats.h"

#include "cli/value_readers.h"
#include "draws/draw_history.h"

#include <limits>

namespace drawstats {

// The readers are given fields of `options` to write to, so that object has to outlive the table.
cli::CommandLine commandLine(Options& options) {
    // Taken from a fresh Options, because `options` may already hold a value read from the command
    // line and the help has to show the default.
    const std::string standardIssues = std::to_string(Options().issuesPerDay);
    return {
        .name = "draw-stats",
        .summary = "开奖历史的统计视图，每个数字附上随机开奖给出它的机会",
        .usage = {"[--window W] [--format text|csv|json] [--issues-per-day N] [FILE]"},
        .description =
            {"统计视图有遗漏、冷热和长龙：对每个位置（万 千 百 十 "
             "个）给出每个数字的遗漏（自它上次出现以来的期数）、最大遗漏、它在最近 W "
             "期中出现的次数和这些次数的卡方检验，以及当前大小和单双的长龙，每项都附上随机开奖给出它的机会；"
             "然后用 Holm 方法调整五个检验，给出一个结论：与随机一致 或 偏离随机。"},
        .operands =
            {{"FILE",
              "开奖历史，未给出或为 - 时读标准输入：开奖表（最新的在前）、含 issue 和 result 两列的 "
              "CSV 或开奖接口的 JSON，与 plan-backtest 读的相同；开奖号码不是五位数字的不算开奖，略过"}},
        .options = {{.name = "--window",
                     .valueName = "W",
                     .help = "计数覆盖的期数（默认 " + std::to_string(draws::kDefaultStatisticsWindow) +
                             "；历史更短时为全部）",
                     .read =
                         cli::wholeNumber(options.window, 1, std::numeric_limits<int32_t>::max(), "期数")},
                    tools::formatOption(options.format, "text（默认）、csv 或 json"),
                    {.name = "--issues-per-day",
                     .valueName = "N",
                     .help = "每天的期数，1 到 " + std::to_string(draws::kMostIssuesPerDay) + "（默认 " +
                             standardIssues + "）",
                     .read =
                         cli::wholeNumber(options.issuesPerDay, 1, draws::kMostIssuesPerDay, "每天期数")}},
        .exitStatuses = {{0, "成功"}, {2, "选项不对、文件读不了或太大、有一行或一期不对，或没有开奖记录"}},
    };
}

base::Result<Options> parseOptions(const std::vector<std::string>& arguments) {
    return tools::readToolOptions(commandLine, arguments);
}

base::Result<draws::DrawStatistics> countHistory(std::string_view history, const Options& options) {
    draws::DrawHistory oldestFirst;
    std::string error;
    if (!oldestFirst.open(history, options.issuesPerDay, error)) {
        return base::fail(error);
    }
    draws::HistoryTally tally(options.window);
    draws::PastDraw draw;
    while (oldestFirst.next(draw)) {
        tally.add(draw.result);
    }
    // A history can open without error and still leave nothing to count, so this is checked after
    // the loop and before any statistics are asked for.
    if (tally.draws() == 0) {
        return base::fail(std::string(draws::kNoDrawsMessage));
    }
    return tally.statistics();
}

} // namespace drawstats
