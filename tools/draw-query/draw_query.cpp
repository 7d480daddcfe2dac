#include "tools/draw-query/draw_query.h"

#include "cli/help_text.h"
#include "cli/shared_options.h"
#include "cli/value_readers.h"
#include "draws/deployment.h"
#include "draws/init_endpoints.h"
#include "draws/lottery_time.h"
#include "draws/server_api.h"
#include "net/deploy.h"
#include "text/number.h"

#include <array>
#include <chrono>
#include <ostream>

namespace drawquery {
namespace {

constexpr int32_t kAppId = 1011;
constexpr int kExitFailure = 1;
// The server answers at most this many of the latest draws at once.
constexpr int64_t kMostRecentDraws = 2000;
constexpr std::string_view kProgram = "draw-query：";

// The labels of the newest-draw text's eight fields, in their order.
constexpr std::array<std::string_view, draws::kNewestDrawFieldCount> kNewestLabels = {
    "最新一期日期",     "最新一期序号", "最新一期开奖时间", "最新一期开奖号码",
    "最新一期seedBase", "下一期日期",   "下一期序号",       "下一期开奖时间",
};

enum class Command { Init, Newest, Recent, Day, LatestIssue };

struct Options {
    std::string deployFile;
    std::string initUrl;
    Command command = Command::Init;
    int count = 0;
    std::chrono::year_month_day day;
    cli::Request request = cli::Request::Run;
};

cli::CommandLine commandLine(Options& options) {
    return {
        .name = "draw-query",
        .summary = "像客户端一样询问开奖服务器",
        .usage = {"[--deploy FILE] [--init-url URL] 命令"},
        .description =
            {"应答以 UTF-8 打印出来。不给 --init-url 时，与客户端一样先问部署设置 initHost 的 http://HOST:" +
             std::to_string(draws::kPrimaryInitPort) + std::string(draws::kPrimaryInitPath) +
             "，再问本机的 " + std::string(draws::kFallbackInitUrl) +
             "；都连不上时列出问过的每个地址和原因。"},
        .commands = {{"init", "启动记录，每行一个 key=value"},
                     {"newest", "最新一期和下一期，每行一项 标签=值：" + std::string(kNewestLabels[0]) +
                                    "、" + std::string(kNewestLabels[1]) + " …… " +
                                    std::string(kNewestLabels[7])},
                     {"recent N", "最近 N 期（1 到 " + std::to_string(kMostRecentDraws) +
                                      "），每行一期，各项以 |+| 隔开"},
                     {"day YYYY-MM-DD", "某一天的各期，形式同 recent"},
                     {"latest-issue", "最新一期的期号"}},
        .options = {cli::deployOption(options.deployFile),
                    {.name = "--init-url",
                     .valueName = "URL",
                     .help = "只问这个启动地址，不问上面的两个",
                     .read = cli::text(options.initUrl)}},
        .exitStatuses = {{0, "成功"},
                         {kExitFailure,
                          "部署设置不对，或服务器连不上、拒绝了或应答不对（原因写在标准错误上）"},
                         {cli::kRefusedStatus, "参数不对"}},
    };
}

// Exactly YYYY-MM-DD, a day that exists.
base::Result<std::chrono::year_month_day> readDay(const std::string& text) {
    constexpr size_t kDayTextLength = 10;
    const auto read = text.size() == kDayTextLength ? draws::parseDashedDate(text) : std::nullopt;
    if (!read) {
        return base::fail("日期无效：" + text);
    }
    return std::chrono::year_month_day{*read};
}

base::Result<int> readCount(const std::vector<std::string>& words) {
    const std::string need = "recent 需要 1 到 " + std::to_string(kMostRecentDraws) + " 之间的期数";
    if (words.size() < 2) {
        return base::fail(need);
    }
    const auto count = text::readWholeNumber(words[1], 1, kMostRecentDraws);
    if (!count) {
        return base::fail(need + "：" + words[1]);
    }
    return static_cast<int>(*count);
}

// The command and its arguments, from the words besides the options.
base::Result<void> readCommand(const std::vector<std::string>& words, Options& options) {
    if (words.empty()) {
        return base::fail("缺少命令：init、newest、recent N、day YYYY-MM-DD 或 latest-issue");
    }
    const std::string& name = words[0];
    size_t arguments = 0;
    if (name == "init" || name == "newest" || name == "latest-issue") {
        options.command = name == "init"     ? Command::Init
                          : name == "newest" ? Command::Newest
                                             : Command::LatestIssue;
    } else if (name == "recent") {
        const auto count = readCount(words);
        if (!count) {
            return count.failure();
        }
        options.command = Command::Recent;
        options.count = *count;
        arguments = 1;
    } else if (name == "day") {
        const auto day = words.size() < 2 ? base::fail("day 需要一个日期 YYYY-MM-DD") : readDay(words[1]);
        if (!day) {
            return day.failure();
        }
        options.command = Command::Day;
        options.day = *day;
        arguments = 1;
    } else {
        return base::fail("未知命令：" + name);
    }
    if (words.size() > arguments + 1) {
        return cli::unexpectedOperand(words[arguments + 1]);
    }
    return base::ok();
}

base::Result<Options> parseArguments(const std::vector<std::string>& args) {
    Options options;
    const auto read = cli::read(commandLine(options), args);
    if (!read) {
        return read.failure();
    }
    options.request = read->request;
    if (options.request == cli::Request::Run) {
        if (auto command = readCommand(read->operands, options); !command) {
            return command.failure();
        }
    }
    return options;
}

void printTable(const draws::DrawTable& table, std::ostream& out) {
    for (const auto& row : table) {
        for (size_t i = 0; i < row.size(); ++i) {
            // The separator goes before each field but the first, so no row ends in one; an empty
            // row gives an empty line.
            out << (i == 0 ? "" : std::string(draws::kDrawTableSeparator)) << row[i];
        }
        out << '\n';
    }
}

// The calls that leave lastError alone explain themselves from the answer.
std::string answerFailure(const std::string& what, const draws::ServerApi& api) {
    const net::ServerAnswer& answer = api.drawAnswer();
    const std::string cause = net::transportCauseOf(answer);
    return what + answer.message() + std::string(draws::kErrorCodeLabel) + answer.errorCode() +
           (cause.empty() ? "" : "（" + cause + "）");
}

// Connects at the given address, or at the client's two; on failure the last reason, then each address
// tried with its own.
bool connect(const Options& options, const net::DeploySettings& deploy, draws::ServerApi& api,
             std::ostream& err) {
    const std::vector<std::string> addresses =
        options.initUrl.empty() ? draws::startupInitUrls(deploy) : std::vector<std::string>{options.initUrl};
    std::vector<draws::TriedAddress> tried;
    if (draws::connectToFirst(api, addresses, kAppId, tried)) {
        return true;
    }
    err << kProgram << api.lastError() << '\n' << draws::triedAddressLines(tried, "\n");
    return false;
}

int query(const Options& options, draws::ServerApi& api, std::ostream& out, std::ostream& err) {
    switch (options.command) {
    case Command::Init: {
        const draws::InitInfo& info = api.initInfo();
        out << "drawurl=" << info.drawurl << "\nnewphase=" << info.newphase << "\nadvert1=" << info.advert1
            << "\nversion=" << info.version << "\nproupurl=" << info.proupurl
            << "\nprosha256=" << info.prosha256 << "\nprosignature=" << info.prosignature << '\n';
        return 0;
    }
    case Command::Newest: {
        std::vector<std::string> fields;
        if (!api.fetchNewestDraw(fields)) {
            err << kProgram << answerFailure("获取最新开奖失败!", api) << '\n';
            return kExitFailure;
        }
        if (fields.size() != draws::kNewestDrawFieldCount) {
            err << kProgram << "最新开奖数据应有8项，收到" << fields.size() << "项\n";
            return kExitFailure;
        }
        for (size_t i = 0; i < fields.size(); ++i) {
            out << kNewestLabels[i] << '=' << fields[i] << '\n';
        }
        return 0;
    }
    case Command::LatestIssue: {
        const std::string issue = api.fetchLatestIssue();
        if (issue.empty()) {
            err << kProgram << api.lastError() << '\n';
            return kExitFailure;
        }
        out << issue << '\n';
        return 0;
    }
    case Command::Recent:
    case Command::Day:
        break;
    }
    draws::DrawTable table;
    const bool fetched = options.command == Command::Recent ? api.fetchRecentDraws(options.count, table)
                                                            : api.fetchDrawsOfDay(options.day, table);
    if (!fetched) {
        err << kProgram << api.lastError() << '\n';
        return kExitFailure;
    }
    printTable(table, out);
    return 0;
}

} // namespace

cli::CommandLine manualCommandLine() {
    static Options unused;
    return commandLine(unused);
}

int run(const std::vector<std::string>& args, const std::string& executableDir, std::ostream& out,
        std::ostream& err) {
    Options unused;
    const cli::CommandLine table = commandLine(unused);
    const auto options = parseArguments(args);
    if (!options) {
        err << cli::refusalText(table, options.error());
        return cli::kRefusedStatus;
    }
    if (options->request != cli::Request::Run) {
        out << (options->request == cli::Request::Help ? cli::helpText(table) : cli::versionText(table));
        return 0;
    }
    const std::string deployFile =
        options->deployFile.empty() ? net::programDeployPath(executableDir) : options->deployFile;
    const draws::DeploymentLoad deploy = draws::loadDeployment(deployFile);
    if (!deploy.ok) {
        err << kProgram << deploy.error << '\n';
        return kExitFailure;
    }
    draws::ServerApi api(deploy.settings);
    if (!connect(*options, deploy.settings, api, err)) {
        return kExitFailure;
    }
    return query(*options, api, out, err);
}

} // namespace drawquery
