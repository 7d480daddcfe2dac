// plan-backtest's command line: its table of options, and the choices that only go together.
#include "cli/value_readers.h"
#include "draws/draw_file.h"
#include "tools/plan-backtest/backtest.h"

namespace backtest {
namespace {

// The standard set, a few names a line: a plan's name is never broken.
std::vector<std::string> standardPlanLines() {
    // With 14 names this gives lines of 6, 6 and 2.
    constexpr size_t kNamesALine = 6;
    std::vector<std::string> lines;
    for (size_t i = 0; i < standardPlans().size(); ++i) {
        // True at i = 0, so a line exists before the first use of back().
        if (i % kNamesALine == 0) {
            lines.emplace_back();
        }
        lines.back() += (i % kNamesALine == 0 ? "" : " ") + standardPlans()[i];
    }
    return lines;
}

// The readers keep a reference to `options`, which must outlive the returned list. The window is
// only held to the largest possible day here, because --issues-per-day may come later on the
// command line; checkChoices compares the two.
std::vector<cli::Option> planOptions(Options& options) {
    return {
        {.name = "--plan",
         .valueName = "NAME",
         .help = "一个计划名，例如 后一大小、后三组六复式 或 后二单式50注；与 --summary 一起时可以重复",
         .read = [&options](const cli::Given& given) -> base::Result<void> {
             // Each --plan is recorded twice: --plan A --plan B leaves planName at B and planNames
             // at A, B. The plan text, and a plot without --summary, use planName alone; the list
             // serves the summary.
             options.planName = given.value;
             options.report.planNames.emplace_back(given.value);
             return base::ok();
         }},
        {.name = "--window",
         .valueName = "N",
         .help = "一个预测保持的期数，1 到每天的期数（默认 " + std::to_string(kDefaultWindow) + "）",
         .read = cli::wholeNumber(options.window, 1, draws::kMostIssuesPerDay, "期数（不多于每天的期数）")},
        {.name = "--issues-per-day",
         .valueName = "N",
         .help = "每天的期数，1 到 " + std::to_string(draws::kMostIssuesPerDay) + "（默认 " +
                 std::to_string(Options().issuesPerDay) + "）：一天最后一期之后又是 001 期",
         .read = cli::wholeNumber(options.issuesPerDay, 1, draws::kMostIssuesPerDay, "每天期数")},
        {.name = "--key",
         .valueName = "TEXT",
         .help = "计划的密钥：每行计划文本以它开头，它也改变每个种子",
         .read = [&options](const cli::Given& given) -> base::Result<void> {
             options.key = std::string(given.value);
             return base::ok();
         }},
    };
}

// The format reader also sets formatGiven, because the format alone can't tell an explicit
// --format text from the default, and checkChoices has to refuse the option without --summary
// either way.
std::vector<cli::Option> reportOptions(ReportOptions& report) {
    return {
        {.name = "--summary",
         .help = "不打印计划文本，而是每个计划一行：已结算的行数（中或挂）、中数、中奖率、随机开奖给同样的行"
                 "的中奖率、z、"
                 "双侧 p 值、按比较的计划个数调整后的 p 值（Holm；单独一个计划保留自己的）和结论：调整后的 p "
                 "值不小于 "
                 "0.05 时为 与随机一致，否则为 高于随机 或 低于随机",
         .read = cli::flag(report.summary)},
        {.name = "--all",
         .help = "与 --summary 一起：十一种玩法的标准一套：",
         .read = cli::flag(report.all),
         .details = standardPlanLines()},
        tools::formatOption(report.format, "摘要的形式：text（默认）、csv 或 json", &report.formatGiven),
        {.name = "--plot",
         .valueName = "FILE",
         .help = "另把每个计划的累计中奖率与随机开奖的理论中奖率及其 95% 范围画成 SVG，写入 FILE",
         .read = cli::nonEmptyText(report.plotPath, "文件名")},
    };
}

// The choices that only go together; the window against the day, which may be given after it.
base::Result<void> checkChoices(const Options& options, bool planGiven) {
    const ReportOptions& report = options.report;
    // The standard set replaces a named plan only when both flags are present. A lone --all
    // therefore stops here, while --all with --plan but no --summary gets past and is refused by
    // the next check.
    if (!planGiven && !(report.summary && report.all)) {
        return base::fail("需要 --plan NAME（或 --summary --all）");
    }
    // --plot is not among these, since a plot can go with the plan text as well. When both options
    // are out of place, --all is the one named.
    if (!report.summary && (report.all || report.formatGiven)) {
        return base::fail(std::string(report.all ? "--all" : "--format") + " 只能与 --summary 一起给出");
    }
    // Catches what the separate readers can't: a window of 200 with 120 issues a day. The default
    // window is held to the same rule, so --issues-per-day 2 without --window fails too, because 3
    // is more than 2.
    if (options.window > options.issuesPerDay) {
        const std::string window = std::to_string(options.window);
        return cli::Given{.option = "--window", .value = window}.expected(
            cli::rangeText(1, options.issuesPerDay, "期数（每天的期数）"));
    }
    return base::ok();
}

} // namespace

cli::CommandLine commandLine(Options& options) {
    // The report's options are appended to the plan's, so the two groups keep their order in the
    // finished table. Both are bound to parts of the same `options`.
    std::vector<cli::Option> all = planOptions(options);
    std::vector<cli::Option> report = reportOptions(options.report);
    all.insert(all.end(), report.begin(), report.end());
    return {
        .name = "plan-backtest",
        .summary = "让开奖历史经过预测计划，或把计划与随机开奖相比",
        .usage =
            {"--plan NAME [--window N] [--issues-per-day N] [--key TEXT] [--plot FILE.svg] [FILE]",
             "--summary (--plan NAME... | --all) [--format text|csv|json] [--window N] [--issues-per-day N] "
             "[--key TEXT] [--plot FILE.svg] [FILE]"},
        .description =
            {"按 NAME 的预测计划重放开奖历史，打印计划文本及其中奖统计，与客户端显示的完全一样（UTF-8，行尾 "
             "CR LF）。CSV 和 JSON 的开奖按期号顺序重放；没有 seedBase 的一期取由期号推出的那个，与服务器给"
             "客户端的相同。"},
        .operands =
            {{"FILE",
              "开奖历史，未给出或为 - 时读标准输入，三种形式按内容识别：开奖表（每行一期，最新的在前，从最后"
              "一行往上重放：date|+|sequence|+|time|+|result|+|seedBase）；CSV（表头含 issue 和 result 两列，"
              "可选 seedBase 和 time，行的顺序不限）；开奖接口的 "
              "JSON（{\"data\":[{\"expect\":\"20190709028\","
              "\"opencode\":\"5,3,6,6,5\"}, ...]}，可选 seedbase，顺序不限）"}},
        .options = std::move(all),
        .exitStatuses = {{0, "成功"},
                         {2, "选项不对、文件读不了或太大、有一行或一期不对、没有开奖记录，或计划名不是计划"}},
    };
}

base::Result<Options> parseOptions(const std::vector<std::string>& arguments) {
    // The function itself is passed, not a finished table, so that the table can be bound to the
    // Options object being filled.
    auto options = tools::readToolOptions(commandLine, arguments);
    // Any request other than Run returns before the choices are checked, so it isn't refused for
    // lacking a plan.
    if (!options || options->request != cli::Request::Run) {
        return options;
    }
    // Whether a plan was given is judged by the list, which grows with each --plan, and not by
    // planName being non-empty. An empty name thus counts as given at this point.
    if (auto checked = checkChoices(*options, !options->report.planNames.empty()); !checked) {
        return checked.failure();
    }
    return options;
}

} // namespace backtest
