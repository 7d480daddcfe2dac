#include "server/sources/draw_correction.h"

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

int runCorrect(const std::vector<std::string>& arguments, const std::string& executableDir) {
    // The options of import; the two words in place of its files.
    auto parse = parseCommandOptions(arguments, executableDir);
    if (parse && !parse->showHelp && parse->files.size() != kIssueAndResult) {
        parse = base::fail("correct 需要期号和开奖号码两项");
    }
    if (!parse) {
        logLine(stderr, "lottery-server correct：" + parse.error());
        std::fputs(correctUsageText().c_str(), stderr);
        return kUsageError;
    }
    if (parse->showHelp) {
        std::fputs(correctUsageText().c_str(), stdout);
        return 0;
    }
    const auto ground = openCommandGround(*parse, true); // the draw to correct is in a store that exists
    if (!ground) {
        logLine(stderr, "lottery-server correct：" + ground.error());
        return kUsageError;
    }
    const std::string& issue = parse->files[0];
    const std::string& result = parse->files[1];
    DrawDoor door(*ground->store, ground->calendar, DrawDoor::Rules{});
    const auto oldResult = door.correct(issue, result, clocks::systemClock().unixSeconds());
    if (!oldResult) {
        logLine(stderr, "lottery-server correct：" + oldResult.error() + "；未更正");
        return kRefused;
    }
    logLine(stdout,
            "lottery-server correct：第 " + issue + " 期的开奖号码由 " + *oldResult + " 改为 " + result);
    return 0;
}

std::string correctUsageText() {
    return "用法：lottery-server correct ISSUE RESULT [--db FILE] [--deploy FILE]\n"
           "更正库中一期的开奖号码（来源永远不会覆盖已存的号码，只能由运营者在此更正）。ISSUE 为 11 "
           "位期号，\n"
           "RESULT 为 5 位数字；旧号码与新号码都记入日志。正在运行的服务器也会读到。\n"
           "\n"
           "  --db FILE      SQLite 开奖数据库（默认为当前目录下的 lottery.db）\n"
           "  --deploy FILE  部署设置文件，提供开奖时间表和时区（默认为程序目录下的 deploy.ini，或环境变量 "
           "SSC_DEPLOY）\n";
}

} // namespace server
