#include "server/sources/draw_import.h"

#include "clock/clock.h"
#include "draws/deployment.h"
#include "draws/draw_file.h"
#include "net/deploy.h"
#include "server/log_line.h"
#include "text/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace server {
namespace {

// "256 MiB", or bytes when below a MiB.
std::string sizeText(size_t bytes) {
    return bytes >= (size_t{1} << 20) ? std::to_string(bytes >> 20) + " MiB"
                                      : std::to_string(bytes) + " 字节";
}

constexpr int kSomeFilesFailed = 1;
constexpr int kUsageError = 2;
constexpr const char* kNothingStored = "；该文件的开奖一期也未导入";

// Reads the file whole, counting as it reads: a file that grows while it is read, or a pipe, never
// costs more than the limit.
base::Result<std::string> readWholeFile(const std::string& path, size_t mostBytes) {
    const text::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen()) {
        return base::fail(std::string("无法读取：") + std::strerror(errno));
    }
    constexpr size_t kPieceBytes = size_t{1} << 20;
    std::string text;
    for (;;) {
        const size_t before = text.size();
        const size_t wanted = std::min(kPieceBytes, mostBytes + 1 - before);
        text.resize(before + wanted);
        const ssize_t count = ::read(file.get(), text.data() + before, wanted);
        if (count < 0 && errno == EINTR) {
            text.resize(before);
            continue;
        }
        if (count < 0) {
            return base::fail(std::string("无法读取：") + std::strerror(errno));
        }
        text.resize(before + static_cast<size_t>(count));
        if (text.size() > mostBytes) {
            return base::fail("文件超过 " + sizeText(mostBytes));
        }
        if (count == 0) {
            return text;
        }
    }
}

std::string addedText(const Admission& admission) {
    std::string text = admittedText(admission);
    if (admission.alreadyStored > 0) {
        text += "，" + std::to_string(admission.alreadyStored) + " 期已存且相同，跳过";
    }
    return text;
}

// The refused draws of a file, as its message names them: the first few, and how many in all.
std::string refusedText(const std::vector<RefusedDraw>& refused) {
    constexpr size_t kMostNamed = 3;
    std::string text;
    for (size_t i = 0; i < refused.size() && i < kMostNamed; ++i) {
        text += (i > 0 ? "；" : "") + refusalText(refused[i]);
    }
    if (refused.size() > kMostNamed) {
        text += "；共 " + std::to_string(refused.size()) + " 期不收";
    }
    return text;
}

} // namespace

base::Result<CommandGround> openCommandGround(const ImportOptions& options, bool existingStore) {
    const auto deploy = draws::loadDeployment(options.deployPath);
    if (!deploy.ok) {
        return base::fail(deploy.error);
    }
    auto store = DrawStore::open(options.databasePath, {},
                                 existingStore ? ConnectionKind::WritesExisting : ConnectionKind::Writes);
    if (!store) {
        return store.failure();
    }
    return CommandGround{std::move(*store), deploy.calendar()};
}

base::Result<ImportOptions> parseImportOptions(const std::vector<std::string>& arguments,
                                               const std::string& executableDir) {
    auto parse = parseCommandOptions(arguments, executableDir);
    if (parse && parse->files.empty() && !parse->showHelp) {
        return base::fail("import 需要至少一个开奖文件");
    }
    return parse;
}

base::Result<ImportOptions> parseCommandOptions(const std::vector<std::string>& arguments,
                                                const std::string& executableDir) {
    ImportOptions options;
    options.deployPath = net::programDeployPath(executableDir);
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.showHelp = true;
        } else if (argument == "--db" || argument == "--deploy") {
            if (i + 1 >= arguments.size()) {
                return base::fail("选项 " + argument + " 缺少取值");
            }
            (argument == "--db" ? options.databasePath : options.deployPath) = arguments[++i];
        } else if (argument.starts_with("--")) {
            return base::fail("无法识别的选项：" + argument);
        } else {
            options.files.push_back(argument);
        }
    }
    return options;
}

base::Result<FileImport> importDrawFile(DrawStore& store, const std::string& path,
                                        const draws::LotteryCalendar& calendar, int64_t nowUnix,
                                        size_t mostBytes) {
    const auto text = readWholeFile(path, mostBytes);
    if (!text) {
        return base::fail(path + "：" + text.error() + kNothingStored);
    }
    const draws::DrawFileRead read = draws::readDrawFile(*text, calendar);
    if (!read.ok) {
        return base::fail(path + "：" + read.error + kNothingStored);
    }
    DrawDoor door(store, calendar, DrawDoor::Rules{});
    auto admission = door.admitFile(read.draws, path, nowUnix, read.generated);
    if (!admission) {
        return base::fail(path + "：" + admission.error() + kNothingStored);
    }
    if (!admission->refused.empty()) {
        return base::fail(path + "：" + refusedText(admission->refused) + kNothingStored);
    }
    std::string message = path + "：" + addedText(*admission);
    return FileImport{std::move(*admission), std::move(message)};
}

int runImport(const std::vector<std::string>& arguments, const std::string& executableDir) {
    const auto parse = parseImportOptions(arguments, executableDir);
    if (!parse) {
        logLine(stderr, "lottery-server import：" + parse.error());
        std::fputs(importUsageText().c_str(), stderr);
        return kUsageError;
    }
    if (parse->showHelp) {
        std::fputs(importUsageText().c_str(), stdout);
        return 0;
    }
    const auto ground = openCommandGround(*parse);
    if (!ground) {
        logLine(stderr, "lottery-server import：" + ground.error());
        return kUsageError;
    }
    int status = 0;
    for (const std::string& path : parse->files) {
        const auto imported =
            importDrawFile(*ground->store, path, ground->calendar, clocks::systemClock().unixSeconds());
        if (imported) {
            logLine(stdout, imported->message);
        } else {
            logLine(stderr, "lottery-server import：" + imported.error());
            status = kSomeFilesFailed;
        }
    }
    return status;
}

std::string importUsageText() {
    return "用法：lottery-server import FILE... [--db FILE] [--deploy FILE]\n"
           "把过去的开奖导入开奖数据库（正在运行的服务器也会读到）。FILE 可以是开奖表文本、CSV（表头至少含 "
           "issue 和 result，可选 time、seedBase、origin）或开奖接口的 JSON（data 数组，每期含 "
           "expect、opencode，可选 "
           "opentime、seedbase、origin），按内容识别。\n"
           "每个文件一个事务：有一行不对、某期未到开奖时间（或早于 2000 "
           "年、不是真实的日子），或某期已存的开奖号码不同，\n"
           "该文件一期也不导入；已存且相同的跳过。\n"
           "缺少的开奖时间取开奖时间表的时间，缺少的 seedBase 由期号推出；origin 为 generated "
           "的行仍记为模拟开奖。\n"
           "\n"
           "  --db FILE      SQLite 开奖数据库（默认为当前目录下的 lottery.db）\n"
           "  --deploy FILE  部署设置文件，提供开奖时间表和时区（默认为环境变量 SSC_DEPLOY 指定的文件；\n"
           "                 否则安装的程序读系统的 deploy.ini（软件包为 /etc/tessary-ssc/deploy.ini），\n"
           "                 未安装的读程序目录下的 deploy.ini）\n";
}

} // namespace server
