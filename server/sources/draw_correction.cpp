/*
 * Carries out the operator's replacement of one stored result and logs both values. runCorrect
 * reads its options through the reader shared with the import, opens the store and the calendar
 * with openCommandGround, and leaves the decision to DrawDoor::correct. The database is opened
 * only once the arguments have been accepted and help was not asked for.
 */
#include "server/sources/draw_correction.h"

#include "cli/help_text.h"
#include "clock/clock.h"
#include "server/log_line.h"
#include "server/lottery/draw_door.h"
#include "server/sources/draw_import.h"

#include <cstdio>

namespace server {
namespace {

constexpr int kRefused = 1;
constexpr int kUsageError = 2;
constexpr size_t kIssueAndResult = 2;

} // namespace

cli::CommandLine correctCommandLine(ImportOptions& options) {
    return {
        .name = "lottery-server correct",
        .summary = "更正库中一期的开奖号码",
        .usage = {"ISSUE RESULT [--db FILE] [--deploy FILE]"},
        .description = {"来源永远不会覆盖已存的号码，只能由运营者在此更正。旧号码与新号码都记入日志，该期的来"
                        "源说明保留旧号码。正在运行的服务器也会读到。"},
        .operands = {{"ISSUE", "11 位期号，例如 20190709003；该期须已存且已到开奖时间"},
                     {"RESULT", "新的开奖号码，5 位数字"}},
        .options = storeOptions(options),
        .exitStatuses =
            {{0, "已更正"},
             {kRefused,
              "不更正：该期未存、未到开奖时间、不是开奖时间表中的期，或号码不对（原因写在标准错误上）"},
             {kUsageError, "参数或部署设置不对，或开奖数据库打不开"}},
        .answersVersion = false,
    };
}

int runCorrect(const std::vector<std::string>& arguments, const std::string& executableDir) {
    // A command-line table is tied to an options object, and readCommandOptions makes its own;
    // this one only supplies the table for help and refusals.
    ImportOptions unused;
    const cli::CommandLine commandLine = correctCommandLine(unused);
    auto options = readCommandOptions(correctCommandLine, arguments, executableDir);
    // Help is exempt, since it comes without operands. For everything else this check guarantees
    // that the two elements read below exist.
    if (options && !options->showHelp && options->files.size() != kIssueAndResult) {
        options = base::fail("correct 需要期号和开奖号码两项");
    }
    if (!options) {
        return cli::refuse(commandLine, options.error());
    }
    if (options->showHelp) {
        std::fputs(cli::helpText(commandLine).c_str(), stdout);
        return 0;
    }
    const auto ground = openCommandGround(*options);
    if (!ground) {
        logLine(stderr, "lottery-server correct：" + ground.error());
        return kUsageError;
    }
    // The shared options keep operands in files whatever they mean; here they are the issue and
    // the result, in that order.
    const std::string& issue = options->files[0];
    const std::string& result = options->files[1];
    DrawDoor door(*ground->store, ground->calendar, DrawDoor::Rules{});
    // Success gives back the replaced result, which the log line needs to name both values.
    const auto oldResult = door.correct(issue, result, clocks::systemClock().unixSeconds());
    if (!oldResult) {
        logLine(stderr, "lottery-server correct：" + oldResult.error() + "；未更正");
        return kRefused;
    }
    logLine(stdout,
            "lottery-server correct：第 " + issue + " 期的开奖号码由 " + *oldResult + " 改为 " + result);
    return 0;
}

} // namespace server
