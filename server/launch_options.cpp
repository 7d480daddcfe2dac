/*
 * Turns the server's argument list into one LaunchOptions, or into a text saying what is wrong
 * with it. The two option tables pair each option with a reader, a closure that writes the value
 * straight into the caller's LaunchReading, so that object has to outlive the table.
 * parseLaunchOptions works in two stages: the readers take the options one at a time, then
 * settleSources and checkCombinations judge the choices together, in that order, because the
 * second relies on the source kind the first settles. The help and version texts come from the
 * same table, bound to a LaunchReading that is thrown away.
 */
#include "server/launch_options.h"

#include "cli/help_text.h"
#include "cli/shared_options.h"
#include "cli/value_readers.h"
#include "net/deploy.h"
#include "server/sources/relay.h"
#include "server/sources/source_address.h"
#include "text/number.h"
#include "text/split.h"

#include <algorithm>
#include <array>
#include <optional>

namespace server {
namespace {

// One day. testOnlyMs multiplies it by 1000, and 86,400,000 still fits in a 32-bit int.
constexpr int kMaxIntervalSeconds = 86'400;
constexpr int kMostSources = 16;

// ADDR:PORT, with an IPv6 address in brackets ([::1]:19200).
bool readListen(const std::string& text, std::string& host, int& port) {
    // The last colon is the one before the port, so "[::1]:19200" splits into "[::1]" and "19200".
    // A text that starts with its only colon has no host and is refused.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    std::string address = text.substr(0, colon);
    if (address.front() == '[') {
        // At least one character must stand between the brackets, so "[]:80" is refused here.
        if (address.size() < 3 || address.back() != ']') {
            return false;
        }
        address = address.substr(1, address.size() - 2);
    } else if (address.find(':') != std::string::npos) {
        // A colon left in an unbracketed host means a bare IPv6 address: in "::1:19200" nobody
        // could tell where the address ends, so brackets are required.
        return false;
    }
    const auto number = text::readWholeNumber(std::string_view(text).substr(colon + 1), 0, 65535);
    if (!number) {
        return false;
    }
    // The outputs are written only once both halves have been read; a refused text leaves them as
    // they were.
    host = address;
    port = static_cast<int>(*number);
    return true;
}

// One --source: generate and none choose the kind; an address adds an upstream feed.
bool readSource(const std::string& text, DrawSource& source) {
    if (text == "generate" || text == "none") {
        source.kind = text == "none" ? DrawSourceKind::None : DrawSourceKind::Generate;
        return true;
    }
    if (text.starts_with("http://") || text.starts_with("https://")) {
        // The kind is not set to Relay here. settleSources does that once all the options are in,
        // so a URL given beside generate or none can still be noticed.
        source.urls.push_back(text);
        return true;
    }
    return false;
}

// The sources given (`kinds`: generate or none given) and --agree, -accept-generated made one choice.
std::string settleSources(DrawSource& source, int kinds, std::optional<int> agree) {
    // The answer is the text of the first problem, or an empty string when the choices fit
    // together. `kinds` counts the uses of generate and none, since source.kind alone cannot tell
    // a given generate from the default.
    if (!source.urls.empty() && kinds > 0) {
        return "--source generate 或 none 不能与上游地址一起给出";
    }
    if (kinds > 1) {
        return "--source generate 或 none 只能给出一次";
    }
    const bool relay = !source.urls.empty();
    // `agree` is optional for this check: source.agree has a default of 1, which would hide
    // whether --agree was given.
    if (!relay && (agree || source.acceptGenerated)) {
        return "--agree 和 --accept-generated 只用于上游地址 --source URL";
    }
    // Without an upstream the kind stays as readSource left it, or Generate when no --source was
    // given.
    if (!relay) {
        return {};
    }
    source.kind = DrawSourceKind::Relay;
    // One upstream named twice would always agree with itself.
    if (const auto repeated = findRepeatedSource(source.urls)) {
        return "--source " + sourceName(source.urls[repeated->first]) + " 与 --source " +
               sourceName(source.urls[repeated->second]) + " 是同一上游：同一上游只算一个来源";
    }
    const int sources = static_cast<int>(source.urls.size());
    // Without --agree, one upstream needs 1 voice, and two or more need 2: with three URLs min(3,
    // 2) gives 2.
    source.agree = agree.value_or(std::min(sources, 2));
    // With two URLs and --agree 3 no draw could ever gather enough voices, so the server must not
    // start that way.
    if (source.agree > sources) {
        return "--agree " + std::to_string(source.agree) + " 多于上游地址的个数 " + std::to_string(sources);
    }
    return {};
}

// ASK_MS,MOST_MS,TIMEOUT_MS.
bool readRelayTiming(const std::string& text, RelayTiming& timing) {
    constexpr int64_t kMostMs = 86'400'000;
    std::array<int64_t, 3> values{};
    size_t start = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        // The last number runs to the end of the text instead of to a comma, so a fourth number
        // ends up inside the third piece and is not silently dropped.
        const size_t comma = i + 1 < values.size() ? text.find(',', start) : text.size();
        if (comma == std::string::npos) {
            return false;
        }
        const auto value =
            text::readWholeNumber(std::string_view(text).substr(start, comma - start), 1, kMostMs);
        if (!value) {
            return false;
        }
        values[i] = *value;
        start = comma + 1;
    }
    // Nothing is written to `timing` until all three numbers have been read.
    timing.askEveryMs = values[0];
    // The longest interval is never below the first one: "500,200,1000" gives 500, 500 and 1000.
    timing.mostEveryMs = std::max(values[0], values[1]);
    timing.timeoutMs = values[2];
    return true;
}

// The choices that only make sense together.
std::string checkCombinations(const LaunchOptions& options, const LaunchReading& reading) {
    // True when exactly one of the two is given; both or neither passes.
    if (options.releaseVersion.empty() != options.releaseFile.empty()) {
        return "--release-version 和 --release-file 必须一起给出";
    }
    if (!options.releaseSignature.empty() && options.releaseFile.empty()) {
        return "--release-signature 只能与 --release-file 一起给出";
    }
    if (options.releaseVersion.find_first_of(" \t\r\n") != std::string::npos) {
        return "--release-version 不能含空白字符：" + options.releaseVersion;
    }
    // Zero means --interval was not given, as its reader accepts nothing below 1. The kind must
    // already be settled here, or a URL would still look like Generate.
    if (options.intervalSeconds > 0 && options.source.kind != DrawSourceKind::Generate) {
        return "--interval 只用于 --source generate：转发和存档按开奖时间表";
    }
    // Kept apart from testOnlyGiven because this option needs an upstream as well as
    // --test-control.
    if (reading.relayTimingGiven && (!options.testControl || options.source.kind != DrawSourceKind::Relay)) {
        return "--relay-timing 只用于测试，须与 --test-control 和上游地址 --source URL 一起给出";
    }
    // Only the first such option on the command line is named in the message.
    if (!reading.testOnlyGiven.empty() && !options.testControl) {
        return reading.testOnlyGiven.front() + " 只用于测试，须与 --test-control 一起给出";
    }
    return {};
}

} // namespace

// An empty host counts as a wildcard too.
bool isWildcardHost(const std::string& host) {
    return host == "0.0.0.0" || host == "::" || host.empty();
}

std::string defaultPublicUrl(const std::string& host, int port) {
    const bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

namespace {

// The returned reader keeps references to `host` and `port`, which must live as long as it does.
// The example is copied into a string of its own, so the view passed in may end earlier.
cli::Reader listenReader(std::string& host, int& port, std::string_view example) {
    return [&host, &port, example = std::string(example)](const cli::Given& given) -> base::Result<void> {
        std::string address;
        int number = 0;
        if (!readListen(std::string(given.value), address, number) || address.empty()) {
            return given.expected("地址:端口，例如 " + example);
        }
        host = address;
        port = number;
        return base::ok();
    };
}

// Each use appends a URL or sets the kind, so several upstreams may be given. Whether the uses fit
// together is left to settleSources.
cli::Reader sourceReader(LaunchReading& reading) {
    return [&reading](const cli::Given& given) -> base::Result<void> {
        const std::string value(given.value);
        if (!readSource(value, reading.options.source)) {
            return given.expected("generate、none 或以 http:// 或 https:// 开头的上游地址");
        }
        // readSource has already accepted the value, so it is generate, none or a URL, and the
        // prefix "http" is enough to tell them apart. Given "none" and two URLs, the count is 1
        // and settleSources refuses the mix.
        reading.sourceKindsGiven += value.starts_with("http") ? 0 : 1;
        return base::ok();
    };
}

// Checks only the range 1 to kMostSources. The number of upstreams is not known yet, as a --source
// may still follow.
cli::Reader agreeReader(std::optional<int>& agree) {
    return [&agree](const cli::Given& given) -> base::Result<void> {
        const auto count = text::readWholeNumber(given.value, 1, kMostSources);
        if (!count) {
            return given.expected(cli::rangeText(1, kMostSources, "来源个数"));
        }
        agree = static_cast<int>(*count);
        return base::ok();
    };
}

cli::Reader relayTimingReader(LaunchReading& reading) {
    return [&reading](const cli::Given& given) -> base::Result<void> {
        if (!readRelayTiming(std::string(given.value), reading.options.relayTiming)) {
            return given.expected("三个毫秒数 间隔,最长间隔,超时");
        }
        // Set only after a good value, so that checkCombinations can tell given timings from the
        // defaults.
        reading.relayTimingGiven = true;
        return base::ok();
    };
}

// A number of milliseconds for a test-only option that --test-control must come with.
template <typename Number>
cli::Reader testOnlyMs(LaunchReading& reading, Number& milliseconds) {
    // The inner reader is built once and copied into the closure; it does the parsing, the range
    // check and the writing to `milliseconds`.
    const cli::Reader number = cli::wholeNumber(milliseconds, 1, kMaxIntervalSeconds * 1000, "毫秒数");
    return [&reading, number](const cli::Given& given) -> base::Result<void> {
        // The option's name is noted here because the number alone would not show that it was
        // given: it may equal the default.
        reading.testOnlyGiven.emplace_back(given.option);
        return number(given);
    };
}

cli::Reader publicUrlReader(std::string& publicUrl) {
    return [&publicUrl](const cli::Given& given) -> base::Result<void> {
        const std::string value(given.value);
        if (!value.starts_with("http://") && !value.starts_with("https://")) {
            return base::fail("--public-url 应以 http:// 或 https:// 开头：" + value);
        }
        // Drops one trailing slash, so that a path beginning with a slash can be appended without
        // doubling it. The prefix check above also ensures that back() is not called on an empty
        // string.
        publicUrl = value.back() == '/' ? value.substr(0, value.size() - 1) : value;
        return base::ok();
    };
}

cli::Reader faultReader(Faults& faults) {
    return [&faults](const cli::Given& given) { return addFault(faults, given.value); };
}

// The faults' lines of help, each as it stands.
std::vector<std::string> faultLines() {
    std::vector<std::string> lines;
    for (const std::string& line : text::splitText(faultHelp(), "\n")) {
        // Strips the leading spaces and skips lines that are empty or hold only spaces.
        const size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos) {
            lines.push_back(line.substr(start));
        }
    }
    return lines;
}

std::vector<cli::Option> operatorOptions(LaunchReading& reading) {
    LaunchOptions& options = reading.options;
    return {
        {.name = "--listen",
         .valueName = "ADDR:PORT",
         .help = "监听地址（默认 127.0.0.1:19200）",
         .read = listenReader(options.listenHost, options.listenPort, "127.0.0.1:19200")},
        cli::deployOption(options.deployPath),
        {.name = "--db",
         .valueName = "FILE",
         .help = "SQLite 开奖数据库（默认为当前目录下的 lottery.db）",
         .read = cli::text(options.databasePath)},
        {.name = "--source",
         .valueName = "generate|none|URL",
         .help = "开奖来源：generate 本机开奖（默认，模拟开奖，非真实结果）；none "
                 "只提供库中已有的开奖（存档）；URL "
                 "转发上游开奖接口的 JSON（例如另一台服务器的 "
                 "http://HOST:PORT/feed.json?rows=2000）：按开奖时间表，"
                 "每期到点后每 10 秒问一次，上游出错时渐退到 60 秒一次，直到该期出现。可给出多个 URL",
         .read = sourceReader(reading)},
        {.name = "--agree",
         .valueName = "K",
         .help = "多个上游时，K 个上游给出相同的号码才收录（默认 2；1 "
                 "收最先到的）；各上游不一致的期暂不收录，列在 "
                 "/disputes.json",
         .read = agreeReader(reading.agree)},
        {.name = "--accept-generated",
         .help = "也收上游模拟的开奖（串联演示服务器用）；收下的仍标为模拟开奖",
         .read = cli::flag(options.source.acceptGenerated)},
        {.name = "--late-after",
         .valueName = "SECONDS",
         .help = "某期过了开奖时间这么久仍未收到，记一条警告，/healthz 答 503（默认 300）",
         .read = cli::wholeNumber(options.lateAfterSeconds, 1, kMaxIntervalSeconds, "秒数")},
        {.name = "--interval",
         .valueName = "SECONDS",
         .help = "演示节奏：每 SECONDS 秒开一期，期号仍按每天的期数换日（默认按部署设置 lotteryTimetable "
                 "的开奖时间表；只用于 generate）",
         .read = cli::wholeNumber(options.intervalSeconds, 1, kMaxIntervalSeconds, "秒数")},
        {.name = "--release-version",
         .valueName = "V",
         .help = "\"init\" 公布的新版本号（与 --release-file 一起给出）",
         .read = cli::text(options.releaseVersion)},
        {.name = "--release-file",
         .valueName = "PATH",
         .help = "新版本的可执行文件",
         .read = cli::text(options.releaseFile)},
        {.name = "--release-signature",
         .valueName = "PATH",
         .help = "发布者用 release-sign 为该文件做的签名（私钥不放在服务器上）",
         .read = cli::text(options.releaseSignature)},
        {.name = "--public-url",
         .valueName = "URL",
         .help = "公布的地址的前缀（默认 http://ADDR:PORT）",
         .read = publicUrlReader(options.publicUrl)},
        {.name = "--metrics-listen",
         .valueName = "ADDR:PORT",
         .help = "在另一个监听地址上以 Prometheus 文本格式提供 GET /metrics（默认不提供）",
         .read = listenReader(options.metricsHost, options.metricsPort, "127.0.0.1:9464")},
    };
}

// Every entry carries the TestsOnly audience. The options read through testOnlyMs also note their
// names, which makes checkCombinations ask for --test-control; a new option of that sort should
// use the same reader.
std::vector<cli::Option> testOptions(LaunchReading& reading) {
    LaunchOptions& options = reading.options;
    return {
        {.name = "--test-control",
         .help = "启用测试控制接口 /control/requests、/control/draw、/control/cut、"
                 "/control/relay（立即问一次上游）和 /control/deadlines（连接的期限）",
         .read = cli::flag(options.testControl),
         .audience = cli::Audience::TestsOnly},
        {.name = "--relay-timing",
         .valueName = "A,B,T",
         .help = "转发的间隔、最长间隔和超时，毫秒（须与 --test-control 和上游地址 --source URL 一起给出）",
         .read = relayTimingReader(reading),
         .audience = cli::Audience::TestsOnly},
        {.name = "--store-wait",
         .valueName = "MS",
         .help = "开奖数据库被别的进程写着时最多等候的毫秒数（默认 5000；须与 --test-control 一起给出）",
         .read = testOnlyMs(reading, options.store.busyTimeoutMs),
         .audience = cli::Audience::TestsOnly},
        {.name = "--tick",
         .valueName = "MS",
         .help =
             "服务器节拍的毫秒数：按时开奖、取用别的进程存入的开奖（默认 500；须与 --test-control 一起给出）",
         .read = testOnlyMs(reading, options.tickMs),
         .audience = cli::Audience::TestsOnly},
        {.name = "--panel-poll",
         .valueName = "MS",
         .help = "网页面板的脚本每隔多少毫秒问一次新开奖（默认 1000；须与 --test-control 一起给出）",
         .read = testOnlyMs(reading, options.panelPollMs),
         .audience = cli::Audience::TestsOnly},
        {.name = "--fault",
         .valueName = "NAME[=VALUE]",
         .help = "模拟故障，可重复：",
         .read = faultReader(options.faults),
         .audience = cli::Audience::TestsOnly,
         .details = faultLines()},
    };
}

} // namespace

// `reading` must outlive the returned table and any copy of it, as the readers hold references
// into it. Copying the test options into the list is harmless: a copied reader writes to the same
// fields.
cli::CommandLine launchCommandLine(LaunchReading& reading) {
    std::vector<cli::Option> options = operatorOptions(reading);
    std::vector<cli::Option> tests = testOptions(reading);
    options.insert(options.end(), tests.begin(), tests.end());
    return {
        .name = "lottery-server",
        .summary = "参考开奖服务器：按开奖时间表开奖，讲客户端的协议",
        .usage = {"[选项]", "import FILE... [--db FILE] [--deploy FILE]",
                  "correct ISSUE RESULT [--db FILE] [--deploy FILE]"},
        .description = {"提供网页面板、更新文件和开奖接口 /feed.json（?rows=N 至多 "
                        "2000，?date=YYYY-MM-DD，每期注明来源 origin）；转发时各来源有争议的期列在 "
                        "/disputes.json。收到 SIGTERM 或 SIGINT 时停止。",
                        "lottery-server import 导入过去的开奖，lottery-server correct "
                        "更正一期已存的开奖号码（lottery-server "
                        "import --help 和 lottery-server correct --help 显示它们的用法）。"},
        .options = std::move(options),
        .exitStatuses =
            {{0, "收到 SIGTERM 或 SIGINT 后正常停止"},
             {2, "选项不对，或部署设置、开奖数据库、发布文件或监听地址不可用（原因写在标准错误上）"}},
    };
}

base::Result<LaunchOptions> parseLaunchOptions(const std::vector<std::string>& arguments,
                                               const std::string& executableDir) {
    LaunchReading reading;
    LaunchOptions& options = reading.options;
    // Set before the arguments are read, so that a --deploy on the command line replaces it.
    options.deployPath = net::programDeployPath(executableDir);
    const auto read = cli::read(launchCommandLine(reading), arguments);
    if (!read) {
        return read.failure();
    }
    if (!read->operands.empty()) {
        return cli::unexpectedOperand(read->operands.front());
    }
    options.showHelp = read->request == cli::Request::Help;
    options.showVersion = read->request == cli::Request::Version;
    // Must come before checkCombinations, which looks at source.kind: until this call a relay
    // still carries the default, Generate.
    if (const std::string problem = settleSources(options.source, reading.sourceKindsGiven, reading.agree);
        !problem.empty()) {
        return base::fail(problem);
    }
    // The readers append URLs without counting them, so the limit is applied here: 16 pass and a
    // 17th is refused.
    if (static_cast<int>(options.source.urls.size()) > kMostSources) {
        return base::fail("上游地址至多 " + std::to_string(kMostSources) + " 个");
    }
    if (const std::string problem = checkCombinations(options, reading); !problem.empty()) {
        return base::fail(problem);
    }
    // `options` refers into the local `reading`, so the result receives a copy that no reader
    // points to.
    return options;
}

// Nothing is read into `unused`; it only gives the readers something to refer to while the text is
// made.
std::string usageText() {
    LaunchReading unused;
    return cli::helpText(launchCommandLine(unused));
}

std::string versionText() {
    LaunchReading unused;
    return cli::versionText(launchCommandLine(unused));
}

} // namespace server
