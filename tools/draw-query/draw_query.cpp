/*
 * Turns a command line into one question to the lottery server and prints the answer as plain
 * lines. run() parses the arguments first, so help and bad arguments end before any settings are
 * read or any connection is made. It then loads the deployment settings, connects a ServerApi and
 * hands it to query(), which picks the call by the command's name. Answers go to `out` and reasons
 * for failure to `err`, so a script can pipe the one without the other.
 */
#include "tools/draw-query/draw_query.h"

#include "draws/deployment.h"
#include "draws/init_endpoints.h"
#include "draws/lottery_time.h"
#include "draws/server_api.h"
#include "net/deploy.h"
#include "text/number.h"

#include <chrono>
#include <optional>
#include <ostream>

namespace drawquery {
namespace {

constexpr int32_t kAppId = 1011;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// Upper bound of N for `recent`. It has six digits, which is why readCount lets texts of up to six
// characters through to the conversion.
constexpr int kMaxDrawCount = 100000;

constexpr const char* kUsage =
    "usage: draw-query [--deploy FILE] [--init-url URL] COMMAND\n"
    "\n"
    "Asks the lottery server as the client does and prints the answer in UTF-8.\n"
    "\n"
    "commands:\n"
    "  init             the start-up record, one key=value a line\n"
    "  newest           the newest draw and the next issue, eight fields one a line\n"
    "  recent N         the latest N draws, one a line, fields joined by |+|\n"
    "  day YYYY-MM-DD   the draws of one day, as recent\n"
    "  latest-issue     the latest issue number\n"
    "\n"
    "options:\n"
    "  --deploy FILE    deployment settings (default: $SSC_DEPLOY; else, installed, the system's\n"
    "                   deploy.ini, /etc/tessary-ssc/deploy.ini for the package; else deploy.ini\n"
    "                   next to the program)\n"
    "  --init-url URL   ask this app-init address only, instead of the start-up endpoints\n"
    "  --help           this text\n";

// What parseArguments found. `count` has a meaning only for `recent` and `day` only for `day`; an
// empty deployFile or initUrl makes run() take its default way.
struct Options {
    std::string deployFile;
    std::string initUrl;
    std::string command;
    int count = 0;
    std::chrono::year_month_day day;
};

// Digits only, so signs and blanks are refused, and at most six of them, so std::stoi can neither
// throw nor overflow. "000020" is read as 20; "100001" passes the length test but fails the range
// test, as does "0". `count` is overwritten even when the range test fails.
bool readCount(const std::string& text, int& count) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    count = std::stoi(text);
    return count >= 1 && count <= kMaxDrawCount;
}

// Exactly YYYY-MM-DD, a day that exists.
bool readDay(const std::string& text, std::chrono::year_month_day& day) {
    constexpr size_t kDayTextLength = 10;
    // The length test comes first, so 2024-1-5, with its eight characters, is turned down without
    // being parsed.
    const auto read = text.size() == kDayTextLength ? draws::parseDashedDate(text) : std::nullopt;
    if (read) {
        day = std::chrono::year_month_day{*read};
    }
    return read.has_value();
}

// Nothing when the arguments do not form a command; `help` is set for --help.
std::optional<Options> parseArguments(const std::vector<std::string>& args, bool& help) {
    Options options;
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help ends the parse as soon as it is met: later arguments are not looked at, while a bad
        // option before it has already led to the usage error.
        if (arg == "--help" || arg == "-h") {
            help = true;
            return std::nullopt;
        }
        if (arg == "--deploy" || arg == "--init-url") {
            // An option in last place has no value. Otherwise the next argument is taken as the
            // value whatever it looks like, so `--deploy --help` names a file called --help. A
            // repeated option keeps its last value.
            if (i + 1 == args.size()) {
                return std::nullopt;
            }
            (arg == "--deploy" ? options.deployFile : options.initUrl) = args[++i];
        } else if (arg.starts_with("-") && arg != "-") {
            return std::nullopt;
        } else {
            // Options may stand before, between or after these words. A lone "-" lands here too
            // and then fails as a command or as its argument.
            words.push_back(arg);
        }
    }
    if (words.empty()) {
        return std::nullopt;
    }
    options.command = words[0];
    // These commands take no argument: `init 5` matches none of the tests below and ends at the
    // final nullopt.
    const bool simple =
        options.command == "init" || options.command == "newest" || options.command == "latest-issue";
    if (simple && words.size() == 1) {
        return options;
    }
    if (options.command == "recent" && words.size() == 2 && readCount(words[1], options.count)) {
        return options;
    }
    if (options.command == "day" && words.size() == 2 && readDay(words[1], options.day)) {
        return options;
    }
    return std::nullopt;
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
    return what + api.drawAnswer().message() + std::string(draws::kErrorCodeLabel) +
           api.drawAnswer().errorCode();
}

// Expects a connected `api` and a command parseArguments has accepted, since any other name would
// be treated as `day`. A command that fails writes nothing to `out`, because each answer is
// checked before it is printed.
int query(const Options& options, draws::ServerApi& api, std::ostream& out, std::ostream& err) {
    if (options.command == "init") {
        const draws::InitInfo& info = api.initInfo();
        out << "drawurl=" << info.drawurl << "\nnewphase=" << info.newphase << "\nadvert1=" << info.advert1
            << "\nversion=" << info.version << "\nproupurl=" << info.proupurl
            << "\nprosha256=" << info.prosha256 << "\nprosignature=" << info.prosignature << '\n';
        return 0;
    }
    if (options.command == "newest") {
        std::vector<std::string> fields;
        if (!api.fetchNewestDraw(fields)) {
            err << answerFailure("获取最新开奖失败!", api) << '\n';
            return kExitFailure;
        }
        // A fetch that succeeded may still bring another number of fields. The fields are printed
        // without names, so a reader knows them by line number alone and a missing one would shift
        // the rest.
        if (fields.size() != draws::kNewestDrawFieldCount) {
            err << "最新开奖数据应有8项，收到" << fields.size() << "项\n";
            return kExitFailure;
        }
        for (const std::string& field : fields) {
            out << field << '\n';
        }
        return 0;
    }
    if (options.command == "latest-issue") {
        const std::string issue = api.fetchLatestIssue();
        // An empty issue number counts as a failed fetch.
        if (issue.empty()) {
            err << api.lastError() << '\n';
            return kExitFailure;
        }
        out << issue << '\n';
        return 0;
    }
    draws::DrawTable table;
    // Only `recent` and `day` get this far. Both fill the same kind of table and so share the
    // error path and the printing.
    const bool fetched = options.command == "recent" ? api.fetchRecentDraws(options.count, table)
                                                     : api.fetchDrawsOfDay(options.day, table);
    if (!fetched) {
        err << api.lastError() << '\n';
        return kExitFailure;
    }
    printTable(table, out);
    return 0;
}

} // namespace

int run(const std::vector<std::string>& args, const std::string& executableDir, std::ostream& out,
        std::ostream& err) {
    bool help = false;
    const std::optional<Options> options = parseArguments(args, help);
    // Tested before `options`, because parseArguments returns nothing for help as well; in the
    // other order --help would end with status 2.
    if (help) {
        out << kUsage;
        return 0;
    }
    if (!options) {
        err << kUsage;
        return kExitUsage;
    }
    const std::string deployFile =
        options->deployFile.empty() ? net::programDeployPath(executableDir) : options->deployFile;
    const draws::DeploymentLoad deploy = draws::loadDeployment(deployFile);
    if (!deploy.ok) {
        err << deploy.error << '\n';
        return kExitFailure;
    }
    draws::ServerApi api(deploy.settings);
    // --init-url changes only how the connection is made. The ServerApi is built from the
    // deployment settings either way, so a bad settings file fails the run even when the address
    // is given.
    const bool connected = options->initUrl.empty() ? draws::connectAtStartup(api, deploy.settings, kAppId)
                                                    : api.connect(options->initUrl, kAppId);
    if (!connected) {
        err << api.lastError() << '\n';
        return kExitFailure;
    }
    return query(*options, api, out, err);
}

} // namespace drawquery
