#include "server/launch_options.h"

#include "net/deploy.h"
#include "server/sources/relay.h"
#include "server/whole_number.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

namespace server {
namespace {

constexpr int kMaxIntervalSeconds = 86'400;
constexpr int kMostSources = 16;

bool readNumber(const std::string& text, int minimum, int maximum, int& out) {
    const auto value = readWholeNumber(text, minimum, maximum);
    if (value) {
        out = static_cast<int>(*value);
    }
    return value.has_value();
}

// The options followed by a value; any other name is unknown, whatever follows it.
bool takesValue(std::string_view name) {
    constexpr std::string_view kWithValue[] = {"--listen",       "--metrics-listen",
                                               "--deploy",       "--db",
                                               "--interval",     "--source",
                                               "--agree",        "--late-after",
                                               "--relay-timing", "--release-version",
                                               "--release-file", "--release-signature",
                                               "--public-url",   "--fault"};
    return std::find(std::begin(kWithValue), std::end(kWithValue), name) != std::end(kWithValue);
}

// ADDR:PORT, with an IPv6 address in brackets ([::1]:19200).
bool readListen(const std::string& text, std::string& host, int& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    std::string address = text.substr(0, colon);
    if (address.front() == '[') {
        if (address.size() < 3 || address.back() != ']') {
            return false;
        }
        address = address.substr(1, address.size() - 2);
    } else if (address.find(':') != std::string::npos) {
        return false;
    }
    if (!readNumber(text.substr(colon + 1), 0, 65535, port)) {
        return false;
    }
    host = address;
    return true;
}

// One --source: generate and none choose the kind; an address adds an upstream feed.
bool readSource(const std::string& text, DrawSource& source) {
    if (text == "generate" || text == "none") {
        source.kind = text == "none" ? DrawSourceKind::None : DrawSourceKind::Generate;
        return true;
    }
    if (text.starts_with("http://") || text.starts_with("https://")) {
        source.urls.push_back(text);
        return true;
    }
    return false;
}

// The sources given (`kinds`: generate or none given) and --agree, -accept-generated made one choice.
std::string settleSources(DrawSource& source, int kinds, std::optional<int> agree) {
    if (!source.urls.empty() && kinds > 0) {
        return "--source generate 或 none 不能与上游地址一起给出";
    }
    if (kinds > 1) {
        return "--source generate 或 none 只能给出一次";
    }
    const bool relay = !source.urls.empty();
    if (!relay && (agree || source.acceptGenerated)) {
        return "--agree 和 --accept-generated 只用于上游地址 --source URL";
    }
    if (!relay) {
        return {};
    }
    source.kind = DrawSourceKind::Relay;
    // One upstream named twice would always agree with itself.
    std::set<std::string> names;
    for (const std::string& url : source.urls) {
        if (!names.insert(sourceName(url)).second) {
            return "--source " + sourceName(url) + " 给出了不止一次：同一上游只算一个来源";
        }
    }
    const int sources = static_cast<int>(source.urls.size());
    source.agree = agree.value_or(std::min(sources, 2));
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
        const size_t comma = i + 1 < values.size() ? text.find(',', start) : text.size();
        if (comma == std::string::npos) {
            return false;
        }
        const auto value = readWholeNumber(std::string_view(text).substr(start, comma - start), 1, kMostMs);
        if (!value) {
            return false;
        }
        values[i] = *value;
        start = comma + 1;
    }
    timing.askEveryMs = values[0];
    timing.mostEveryMs = std::max(values[0], values[1]);
    timing.timeoutMs = values[2];
    return true;
}

// The choices that only make sense together.
std::string checkCombinations(const LaunchOptions& options, bool relayTimingGiven) {
    if (options.releaseVersion.empty() != options.releaseFile.empty()) {
        return "--release-version 和 --release-file 必须一起给出";
    }
    if (!options.releaseSignature.empty() && options.releaseFile.empty()) {
        return "--release-signature 只能与 --release-file 一起给出";
    }
    if (options.releaseVersion.find_first_of(" \t\r\n") != std::string::npos) {
        return "--release-version 不能含空白字符：" + options.releaseVersion;
    }
    if (options.intervalSeconds > 0 && options.source.kind != DrawSourceKind::Generate) {
        return "--interval 只用于 --source generate：转发和存档按开奖时间表";
    }
    if (relayTimingGiven && (!options.testControl || options.source.kind != DrawSourceKind::Relay)) {
        return "--relay-timing 只用于测试，须与 --test-control 和上游地址 --source URL 一起给出";
    }
    return {};
}

} // namespace

bool isWildcardHost(const std::string& host) {
    return host == "0.0.0.0" || host == "::" || host.empty();
}

std::string defaultPublicUrl(const std::string& host, int port) {
    const bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

LaunchParse parseLaunchOptions(const std::vector<std::string>& arguments, const std::string& executableDir) {
    LaunchParse parse;
    LaunchOptions& options = parse.options;
    options.deployPath = net::programDeployPath(executableDir);
    bool relayTimingGiven = false;
    int sourceKinds = 0;
    std::optional<int> agree;
    const auto fail = [&](const std::string& message) {
        parse.error = message;
        return parse;
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            options.showHelp = true;
            continue;
        }
        if (name == "--test-control") {
            options.testControl = true;
            continue;
        }
        if (name == "--accept-generated") {
            options.source.acceptGenerated = true;
            continue;
        }
        if (!takesValue(name)) {
            return fail(name.starts_with("--") ? "无法识别的选项：" + name : "无法识别的参数：" + name);
        }
        if (i + 1 >= arguments.size()) {
            return fail("选项 " + name + " 缺少取值");
        }
        const std::string& value = arguments[++i];
        if (name == "--listen") {
            if (!readListen(value, options.listenHost, options.listenPort)) {
                return fail("--listen 的取值应为 地址:端口，例如 127.0.0.1:19200：" + value);
            }
        } else if (name == "--metrics-listen") {
            if (!readListen(value, options.metricsHost, options.metricsPort) || options.metricsHost.empty()) {
                return fail("--metrics-listen 的取值应为 地址:端口，例如 127.0.0.1:9464：" + value);
            }
        } else if (name == "--deploy") {
            options.deployPath = value;
        } else if (name == "--db") {
            options.databasePath = value;
        } else if (name == "--interval") {
            if (!readNumber(value, 1, kMaxIntervalSeconds, options.intervalSeconds)) {
                return fail("--interval 的取值应为 1 到 86400 之间的秒数：" + value);
            }
        } else if (name == "--source") {
            if (!readSource(value, options.source)) {
                return fail("--source 的取值应为 generate、none 或以 http:// 或 https:// 开头的上游地址：" +
                            value);
            }
            sourceKinds += value.starts_with("http") ? 0 : 1;
        } else if (name == "--agree") {
            int count = 0;
            if (!readNumber(value, 1, kMostSources, count)) {
                return fail("--agree 的取值应为 1 到 " + std::to_string(kMostSources) + " 之间的来源个数：" +
                            value);
            }
            agree = count;
        } else if (name == "--late-after") {
            int seconds = 0;
            if (!readNumber(value, 1, kMaxIntervalSeconds, seconds)) {
                return fail("--late-after 的取值应为 1 到 86400 之间的秒数：" + value);
            }
            options.lateAfterSeconds = seconds;
        } else if (name == "--relay-timing") {
            if (!readRelayTiming(value, options.relayTiming)) {
                return fail("--relay-timing 的取值应为三个毫秒数 间隔,最长间隔,超时：" + value);
            }
            relayTimingGiven = true;
        } else if (name == "--release-version") {
            options.releaseVersion = value;
        } else if (name == "--release-file") {
            options.releaseFile = value;
        } else if (name == "--release-signature") {
            options.releaseSignature = value;
        } else if (name == "--public-url") {
            if (!value.starts_with("http://") && !value.starts_with("https://")) {
                return fail("--public-url 应以 http:// 或 https:// 开头：" + value);
            }
            options.publicUrl = value.back() == '/' ? value.substr(0, value.size() - 1) : value;
        } else if (name == "--fault") {
            if (const auto added = addFault(options.faults, value); !added) {
                return fail(added.error());
            }
        } else {
            return fail("无法识别的选项：" + name);
        }
    }
    if (const std::string problem = settleSources(options.source, sourceKinds, agree); !problem.empty()) {
        return fail(problem);
    }
    if (static_cast<int>(options.source.urls.size()) > kMostSources) {
        return fail("上游地址至多 " + std::to_string(kMostSources) + " 个");
    }
    if (const std::string problem = checkCombinations(options, relayTimingGiven); !problem.empty()) {
        return fail(problem);
    }
    parse.ok = true;
    return parse;
}

std::string usageText() {
    return "用法：lottery-server [选项]\n"
           "      lottery-server import FILE... [--db FILE] [--deploy FILE]   导入过去的开奖（import "
           "--help）\n"
           "      lottery-server correct ISSUE RESULT [--db FILE] [--deploy FILE]   更正一期已存的开奖号码\n"
           "参考开奖服务器：按开奖时间表开奖，讲客户端的协议，提供网页面板、更新文件和开奖接口 /feed.json\n"
           "（?rows=N 至多 2000，?date=YYYY-MM-DD，每期注明来源 origin）；转发时各来源有争议的期列在 "
           "/disputes.json。\n"
           "\n"
           "  --listen ADDR:PORT        监听地址（默认 127.0.0.1:19200）\n"
           "  --deploy FILE             部署设置文件（默认为环境变量 SSC_DEPLOY "
           "指定的文件；否则安装的程序读\n"
           "                            系统的 deploy.ini（软件包为 /etc/tessary-ssc/deploy.ini），\n"
           "                            未安装的读程序目录下的 deploy.ini）\n"
           "  --db FILE                 SQLite 开奖数据库（默认为当前目录下的 lottery.db）\n"
           "  --source generate|none|URL\n"
           "                            开奖来源：generate 本机开奖（默认，模拟开奖，非真实结果）；none "
           "只提供库中已有的开奖（存档）；\n"
           "                            URL 转发上游开奖接口的 JSON（例如另一台服务器的\n"
           "                            http://HOST:PORT/feed.json?rows=2000）：按开奖时间表，每期到点后每 "
           "10\n"
           "                            秒问一次，上游出错时渐退到 60 秒一次，直到该期出现。可给出多个 URL\n"
           "  --agree K                 多个上游时，K 个上游给出相同的号码才收录（默认 2；1 收最先到的）；\n"
           "                            各上游不一致的期暂不收录，列在 /disputes.json\n"
           "  --accept-generated        也收上游模拟的开奖（串联演示服务器用）；收下的仍标为模拟开奖\n"
           "  --late-after SECONDS      某期过了开奖时间这么久仍未收到，记一条警告，/healthz 答 503（默认 "
           "300）\n"
           "  --interval SECONDS        演示节奏：每 SECONDS 秒开一期，期号仍按每天的期数换日\n"
           "                            （默认按部署设置 lotteryTimetable 的开奖时间表；只用于 generate）\n"
           "  --release-version V       \"init\" 公布的新版本号（与 --release-file 一起给出）\n"
           "  --release-file PATH       新版本的可执行文件\n"
           "  --release-signature PATH  发布者用 release-sign 为该文件做的签名（私钥不放在服务器上）\n"
           "  --public-url URL          公布的地址的前缀（默认 http://ADDR:PORT）\n"
           "  --metrics-listen ADDR:PORT\n"
           "                            在另一个监听地址上以 Prometheus 文本格式提供 GET "
           "/metrics（默认不提供）\n"
           "  --test-control            启用测试控制接口 /control/requests、/control/draw、/control/cut\n"
           "                            和 /control/relay（立即问一次上游）\n"
           "  --relay-timing A,B,T      测试用（须与 --test-control "
           "一起）：转发的间隔、最长间隔和超时，毫秒\n"
           "  --fault NAME[=VALUE]      模拟故障，可重复：\n" +
           faultHelp() + "  --help                    显示本说明\n";
}

} // namespace server
