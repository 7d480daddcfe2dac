// burst: many clients of one timetable coming due at the same draw, each from its own loopback address,
// against one server or the front of a cluster. Prints each draw's figures; never fails on them.
//   burst --target http://127.0.0.1:19200/ --deploy deploy.ini [--clients N] [--draws D]
//         [--admitted-from URL] [--watch LABEL=PID]... [--first-source ADDRESS] [--wait-per-draw SECONDS]
//         [--json FILE] [--seed N]

#include "bench/server/burst/burst_run.h"
#include "cli/command_line.h"
#include "cli/value_readers.h"
#include "text/number.h"

#include <cstdint>
#include <limits>

namespace {

// Upper bounds handed to the number readers in commandLine, each paired with a lower bound of 1.
// The longest wait, 86,400 seconds, is one day.
constexpr int64_t kMostClients = 10'000'000;
constexpr int64_t kMostDraws = 1000;
constexpr int64_t kMostWaitSeconds = 86'400;

// The returned reader keeps a reference to `processes`, so the vector must outlive it. Each call
// appends one entry, which is how a repeated --watch adds up in the order given.
cli::Reader watchReader(std::vector<burst::WatchedProcess>& processes) {
    return [&processes](const cli::Given& given) -> base::Result<void> {
        // The first '=' splits the value: "lottery-server=1234" gives equals = 14, the label
        // before it and "1234" after it. A label therefore cannot contain '=' itself.
        const size_t equals = given.value.find('=');
        // The npos test has to come first: npos + 1 wraps to 0, so a bare "1234" would otherwise
        // be read whole as a process number.
        const auto pid =
            equals == std::string_view::npos
                ? std::nullopt
                : text::readWholeNumber(given.value.substr(equals + 1), 1, std::numeric_limits<pid_t>::max());
        // An empty label ("=1234") shows as equals == 0; a missing '=' and an unreadable number
        // both arrive here as an empty pid.
        if (equals == 0 || !pid) {
            return given.expected("标签=进程号，例如 lottery-server=1234");
        }
        // The label is copied into a string of its own, since given.value is only a view. The cast
        // cannot narrow, because the number was read with pid_t's maximum as its limit.
        processes.push_back({std::string(given.value.substr(0, equals)), static_cast<pid_t>(*pid)});
        return base::ok();
    };
}

// The readers write straight into `options`, so it must outlive the returned table. An option that
// is not given leaves the default from BurstOptions in place.
cli::CommandLine commandLine(burst::BurstOptions& options) {
    return {
        .name = "burst",
        .summary =
            "同一开奖时间表的许多客户端在同一期到点，各自从自己的本机地址询问一台服务器或一个集群的前端",
        .usage = {"--target URL --deploy FILE [--clients N] [--draws D] [--admitted-from URL] [--watch "
                  "LABEL=PID]... "
                  "[--first-source ADDRESS] [--wait-per-draw SECONDS] [--json FILE] [--seed N]"},
        .description = {"打印每一期的数字；数字好坏都不算失败。"},
        .options = {{.name = "--target",
                     .valueName = "URL",
                     .help = "启动地址：一台服务器，或集群的前端",
                     .read = cli::text(options.target)},
                    {.name = "--deploy",
                     .valueName = "FILE",
                     .help = "客户端所用的部署设置",
                     .read = cli::text(options.deployPath)},
                    {.name = "--clients",
                     .valueName = "N",
                     .help = "模拟的客户端个数（默认 1000），各自从自己的本机地址",
                     .read = cli::wholeNumber(options.clients, 1, kMostClients, "客户端个数")},
                    {.name = "--draws",
                     .valueName = "D",
                     .help = "开始时那一期之后跟随的期数（默认 3）",
                     .read = cli::wholeNumber(options.draws, 1, kMostDraws, "期数")},
                    {.name = "--admitted-from",
                     .valueName = "URL",
                     .help = "其变化标志收录的最新期号地址（默认为启动记录的 newphase）",
                     .read = cli::text(options.admittedFrom)},
                    {.name = "--watch",
                     .valueName = "LABEL=PID",
                     .help = "也记下这个进程的 CPU 和内存，可重复",
                     .read = watchReader(options.processes)},
                    {.name = "--first-source",
                     .valueName = "ADDRESS",
                     .help = "第一个客户端的本机地址（默认 127.1.0.1），其余的依次往后",
                     .read = cli::text(options.firstSource)},
                    {.name = "--wait-per-draw",
                     .valueName = "SECONDS",
                     .help = "一期收录之后，等每个客户端拿到它的秒数（默认 60）",
                     .read = cli::wholeNumber(options.waitPerDrawSeconds, 1, kMostWaitSeconds, "秒数")},
                    {.name = "--json",
                     .valueName = "FILE",
                     .help = "另把数字以 JSON 写入 FILE",
                     .read = cli::text(options.jsonPath)},
                    {.name = "--seed",
                     .valueName = "N",
                     .help = "客户端倒计时相位的种子（默认 1）",
                     .read =
                         cli::wholeNumber(options.seed, 1, std::numeric_limits<uint32_t>::max(), "整数")}},
        .exitStatuses = {{0, "跑完了（不论数字如何）"}, {1, "开始不了"}, {cli::kRefusedStatus, "参数不对"}},
    };
}

} // namespace

// Each check runs only while `read` still holds a success, so the first error found is the one
// reported.
int main(int argc, char** argv) {
    burst::BurstOptions options;
    const cli::CommandLine table = commandLine(options);
    auto read = cli::read(table, {argv + 1, argv + argc});
    if (read && !read->operands.empty()) {
        read = cli::unexpectedOperand(read->operands.front());
    }
    // Only a real run needs both addresses; other requests are answered without them. An option
    // given as empty text counts as missing.
    if (read && read->request == cli::Request::Run &&
        (options.target.empty() || options.deployPath.empty())) {
        read = base::fail("需要 --target URL 和 --deploy FILE");
    }
    // This must stay ahead of the code below, which dereferences `read`.
    if (!read) {
        return cli::refuse(table, read.error());
    }
    // A value here is the exit status of a request already answered; without one, the run goes
    // ahead.
    if (const auto answered = cli::answerRequest(table, read->request)) {
        return *answered;
    }
    return burst::runBurst(options);
}
