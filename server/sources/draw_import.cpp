#include "server/sources/draw_import.h"

#include "draws/deployment.h"
#include "draws/draw_file.h"
#include "net/deploy.h"
#include "text/files.h"

#include <cstdio>
#include <filesystem>

namespace server {
namespace {

constexpr int kSomeFilesFailed = 1;
constexpr int kUsageError = 2;
constexpr const char* kNothingStored = "；该文件的开奖一期也未导入";

bool readWholeFile(const std::string& path, std::string& text, std::string& error) {
    std::error_code failure;
    const auto sizeBytes = std::filesystem::file_size(path, failure);
    if (failure) {
        error = "无法读取：" + failure.message();
        return false;
    }
    if (sizeBytes > draws::kMostDrawFileBytes) {
        error = "文件超过 " + std::to_string(draws::kMostDrawFileBytes >> 20) + " MiB";
        return false;
    }
    std::optional<std::string> bytes = text::readWholeFile(path);
    if (!bytes) {
        error = "无法读取";
        return false;
    }
    text = std::move(*bytes);
    return true;
}

std::string addedText(const AddReport& report) {
    std::string text = addedDrawsText(report);
    if (report.skipped > 0) {
        text += "，" + std::to_string(report.skipped) + " 期已存且相同，跳过";
    }
    return text;
}

} // namespace

ImportParse parseImportOptions(const std::vector<std::string>& arguments, const std::string& executableDir) {
    ImportParse parse;
    ImportOptions& options = parse.options;
    options.deployPath = net::programDeployPath(executableDir);
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.showHelp = true;
        } else if (argument == "--db" || argument == "--deploy") {
            if (i + 1 >= arguments.size()) {
                parse.error = "选项 " + argument + " 缺少取值";
                return parse;
            }
            (argument == "--db" ? options.databasePath : options.deployPath) = arguments[++i];
        } else if (argument.starts_with("--")) {
            parse.error = "无法识别的选项：" + argument;
            return parse;
        } else {
            options.files.push_back(argument);
        }
    }
    if (options.files.empty() && !options.showHelp) {
        parse.error = "import 需要至少一个开奖文件";
        return parse;
    }
    parse.ok = true;
    return parse;
}

FileImport importDrawFile(DrawStore& store, const std::string& path, const draws::LotteryCalendar& calendar) {
    FileImport outcome;
    std::string text;
    std::string error;
    if (!readWholeFile(path, text, error)) {
        outcome.message = path + "：" + error + kNothingStored;
        return outcome;
    }
    const draws::DrawFileRead read = draws::readDrawFile(text, calendar);
    if (!read.ok) {
        outcome.message = path + "：" + read.error + kNothingStored;
        return outcome;
    }
    if (!store.addNew(read.draws, outcome.report, error)) {
        outcome.message = path + "：" + error + kNothingStored;
        return outcome;
    }
    outcome.ok = true;
    outcome.message = path + "：" + addedText(outcome.report);
    return outcome;
}

int runImport(const std::vector<std::string>& arguments, const std::string& executableDir) {
    const auto parse = parseImportOptions(arguments, executableDir);
    if (!parse.ok) {
        std::fprintf(stderr, "lottery-server import：%s\n%s", parse.error.c_str(), importUsageText().c_str());
        return kUsageError;
    }
    if (parse.options.showHelp) {
        std::fputs(importUsageText().c_str(), stdout);
        return 0;
    }
    const auto deploy = draws::loadDeployment(parse.options.deployPath);
    std::string error;
    auto store = deploy.ok ? DrawStore::open(parse.options.databasePath, error) : nullptr;
    if (!store) {
        std::fprintf(stderr, "lottery-server import：%s\n", deploy.ok ? error.c_str() : deploy.error.c_str());
        return kUsageError;
    }
    const draws::LotteryCalendar calendar = deploy.calendar();
    int status = 0;
    for (const std::string& path : parse.options.files) {
        const FileImport outcome = importDrawFile(*store, path, calendar);
        std::fprintf(outcome.ok ? stdout : stderr, "%s%s\n", outcome.ok ? "" : "lottery-server import：",
                     outcome.message.c_str());
        std::fflush(outcome.ok ? stdout : stderr);
        status = outcome.ok ? status : kSomeFilesFailed;
    }
    return status;
}

std::string importUsageText() {
    return "用法：lottery-server import FILE... [--db FILE] [--deploy FILE]\n"
           "把过去的开奖导入开奖数据库（正在运行的服务器也会读到）。FILE 可以是开奖表文本、CSV（表头至少含 "
           "issue 和 result，可选 time、seedBase）或开奖接口的 JSON（data 数组，每期含 "
           "expect、opencode，可选 "
           "opentime、seedbase），按内容识别。\n"
           "每个文件一个事务：有一行不对，或某期已存的开奖号码不同，该文件一期也不导入；已存且相同的跳过。\n"
           "缺少的开奖时间取开奖时间表的时间，缺少的 seedBase 由期号推出。\n"
           "\n"
           "  --db FILE      SQLite 开奖数据库（默认为当前目录下的 lottery.db）\n"
           "  --deploy FILE  部署设置文件，提供开奖时间表和时区（默认为环境变量 SSC_DEPLOY 指定的文件；\n"
           "                 否则安装的程序读系统的 deploy.ini（软件包为 /etc/tessary-ssc/deploy.ini），\n"
           "                 未安装的读程序目录下的 deploy.ini）\n";
}

} // namespace server
