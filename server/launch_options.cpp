#include "server/launch_options.h"

#include "net/deploy.h"
#include "server/whole_number.h"

namespace server {
namespace {

constexpr int kMaxIntervalSeconds = 86'400;

bool readNumber(const std::string& text, int minimum, int maximum, int& out) {
    const auto value = readWholeNumber(text, minimum, maximum);
    if (value) {
        out = static_cast<int>(*value);
    }
    return value.has_value();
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
    options.deployPath = net::deployPath(executableDir);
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
        if (i + 1 >= arguments.size()) {
            return fail(name.starts_with("--") ? "选项 " + name + " 缺少取值" : "无法识别的参数：" + name);
        }
        const std::string& value = arguments[++i];
        if (name == "--listen") {
            if (!readListen(value, options.listenHost, options.listenPort)) {
                return fail("--listen 的取值应为 地址:端口，例如 127.0.0.1:19200：" + value);
            }
        } else if (name == "--deploy") {
            options.deployPath = value;
        } else if (name == "--db") {
            options.databasePath = value;
        } else if (name == "--interval") {
            if (!readNumber(value, 1, kMaxIntervalSeconds, options.intervalSeconds)) {
                return fail("--interval 的取值应为 1 到 86400 之间的秒数：" + value);
            }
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
            std::string error;
            if (!addFault(options.faults, value, error)) {
                return fail(error);
            }
        } else {
            return fail("无法识别的选项：" + name);
        }
    }
    if (options.releaseVersion.empty() != options.releaseFile.empty()) {
        return fail("--release-version 和 --release-file 必须一起给出");
    }
    if (!options.releaseSignature.empty() && options.releaseFile.empty()) {
        return fail("--release-signature 只能与 --release-file 一起给出");
    }
    if (options.releaseVersion.find_first_of(" \t\r\n") != std::string::npos) {
        return fail("--release-version 不能含空白字符：" + options.releaseVersion);
    }
    parse.ok = true;
    return parse;
}

std::string usageText() {
    return "用法：lottery-server [选项]\n"
           "参考开奖服务器：按开奖时间表开奖，讲客户端的协议，提供网页面板和更新文件。\n"
           "\n"
           "  --listen ADDR:PORT        监听地址（默认 127.0.0.1:19200）\n"
           "  --deploy FILE             部署设置文件（默认为程序目录下的 deploy.ini，或环境变量 "
           "SSC_DEPLOY）\n"
           "  --db FILE                 SQLite 开奖数据库（默认为当前目录下的 lottery.db）\n"
           "  --interval SECONDS        演示节奏：每 SECONDS 秒开一期，期号仍按每天的期数换日\n"
           "                            （默认按部署设置 lotteryTimetable 的开奖时间表）\n"
           "  --release-version V       \"init\" 公布的新版本号（与 --release-file 一起给出）\n"
           "  --release-file PATH       新版本的可执行文件\n"
           "  --release-signature PATH  发布者用 release-sign 为该文件做的签名（私钥不放在服务器上）\n"
           "  --public-url URL          公布的地址的前缀（默认 http://ADDR:PORT）\n"
           "  --test-control            启用测试控制接口 /control/requests、/control/draw 和 /control/cut\n"
           "  --fault NAME[=VALUE]      模拟故障，可重复：\n" +
           faultHelp() + "  --help                    显示本说明\n";
}

} // namespace server
