/*
 * Brings files of past draws into the store, and holds the option reading and the opening of store
 * and calendar that the correction command shares. Each path goes through importDrawFile on its
 * own: read within a size limit, parsed, then offered to a DrawDoor as one batch. Failures travel
 * up as texts in base::Result; runImport prints them and turns them into the exit status.
 */
#include "server/sources/draw_import.h"

#include "cli/help_text.h"
#include "cli/shared_options.h"
#include "cli/value_readers.h"
#include "clock/clock.h"
#include "draws/deployment.h"
#include "draws/draw_file.h"
#include "net/deploy.h"
#include "server/log_line.h"
#include "text/files.h"

#include <cstdio>

namespace server {
namespace {

constexpr int kSomeFilesFailed = 1;
constexpr int kUsageError = 2;
// Added to each failure of importDrawFile. It holds only as long as the door stores nothing from a
// file in which it refuses a draw.
constexpr const char* kNothingStored = "；该文件的开奖一期也未导入";

std::string addedText(const Admission& admission) {
    std::string text = admittedText(admission);
    // Draws already stored with the same result are no failure, so importing a file a second time
    // succeeds and the message tells how many were skipped.
    if (admission.alreadyStored > 0) {
        text += "，" + std::to_string(admission.alreadyStored) + " 期已存且相同，跳过";
    }
    return text;
}

// The refused draws of a file, as its message names them: the first few, and how many in all.
std::string refusedText(const std::vector<RefusedDraw>& refused) {
    constexpr size_t kMostNamed = 3;
    std::string text;
    // Five refused draws give three reasons and then the total of five; three or fewer are all
    // named and no total follows.
    for (size_t i = 0; i < refused.size() && i < kMostNamed; ++i) {
        text += (i > 0 ? "；" : "") + refusalText(refused[i]);
    }
    if (refused.size() > kMostNamed) {
        text += "；共 " + std::to_string(refused.size()) + " 期不收";
    }
    return text;
}

} // namespace

base::Result<CommandGround> openCommandGround(const ImportOptions& options) {
    // The deployment is loaded first, so a bad setting is reported before the database is touched.
    const auto deploy = draws::loadDeployment(options.deployPath);
    if (!deploy.ok) {
        return base::fail(deploy.error);
    }
    auto store = DrawStore::open(options.databasePath);
    if (!store) {
        return store.failure();
    }
    // The store moves into the ground, which owns it from here on; the caller must keep the ground
    // for as long as a DrawDoor works on that store.
    return CommandGround{std::move(*store), deploy.calendar()};
}

// The entries write into the fields of `options` when arguments are read, so that object must
// outlive the returned list.
std::vector<cli::Option> storeOptions(ImportOptions& options) {
    return {
        {.name = "--db",
         .valueName = "FILE",
         .help = "SQLite 开奖数据库（默认为当前目录下的 lottery.db）",
         .read = cli::text(options.databasePath)},
        cli::deployOption(options.deployPath, "，提供开奖时间表和时区"),
    };
}

cli::CommandLine importCommandLine(ImportOptions& options) {
    return {
        .name = "lottery-server import",
        .summary = "把过去的开奖导入开奖数据库",
        .usage = {"FILE... [--db FILE] [--deploy FILE]"},
        .description =
            {"正在运行的服务器也会读到导入的开奖。FILE 可以是开奖表文本、CSV（表头至少含 issue 和 result，"
             "可选 time、seedBase）或开奖接口的 JSON（data 数组，每期含 expect、opencode，可选 opentime、"
             "seedbase），按内容识别；每个文件至多 " +
                 text::sizeText(draws::kMostDrawFileBytes) + "。",
             "每个文件一个事务：有一行不对、某期未到开奖时间（或早于 2000 年、不是真实的日子），或某期已存"
             "的开奖号码不同，该文件一期也不导入；已存且相同的跳过。缺少的开奖时间取开奖时间表的时间，"
             "缺少的 seedBase 由期号推出。"},
        .operands = {{"FILE...", "开奖文件，一个或多个"}},
        .options = storeOptions(options),
        .exitStatuses = {{0, "每个文件都已导入"},
                         {kSomeFilesFailed, "有文件未能导入（其余的照样导入；每个文件的结果都打印出来）"},
                         {kUsageError, "参数或部署设置不对，或开奖数据库打不开"}},
        .answersVersion = false,
    };
}

base::Result<ImportOptions> parseImportOptions(const std::vector<std::string>& arguments,
                                               const std::string& executableDir) {
    auto options = readCommandOptions(importCommandLine, arguments, executableDir);
    // A missing file is an error only when help was not asked for. Errors from the shared reader
    // pass through unchanged.
    if (options && options->files.empty() && !options->showHelp) {
        return base::fail("import 需要至少一个开奖文件");
    }
    return options;
}

// Takes the function that makes the table, not a finished table, because the table has to be tied
// to the options object created here. importCommandLine and correctCommandLine both fit.
base::Result<ImportOptions> readCommandOptions(cli::CommandLine (*table)(ImportOptions&),
                                               const std::vector<std::string>& arguments,
                                               const std::string& executableDir) {
    ImportOptions options;
    // Set before the arguments are read, so that a --deploy given there replaces this default.
    options.deployPath = net::programDeployPath(executableDir);
    const auto read = cli::read(table(options), arguments);
    if (!read) {
        return read.failure();
    }
    options.files = read->operands;
    options.showHelp = read->request == cli::Request::Help;
    return options;
}

base::Result<FileImport> importDrawFile(DrawStore& store, const std::string& path,
                                        const draws::LotteryCalendar& calendar, int64_t nowUnix,
                                        size_t mostBytes) {
    // The bound keeps a path given by mistake from filling memory with a huge file.
    const auto content = text::readBoundedFile(path, mostBytes);
    if (!content) {
        return base::fail(path + "：" + content.error() + kNothingStored);
    }
    const draws::DrawFileRead read = draws::readDrawFile(*content, calendar);
    if (!read.ok) {
        return base::fail(path + "：" + read.error + kNothingStored);
    }
    DrawDoor door(store, calendar, DrawDoor::Rules{});
    auto admission = door.admitFile(read.draws, path, nowUnix);
    // Here the door could not do its work at all. Refused draws come back inside a successful
    // admission, so they need the separate check that follows; without it a refused file would be
    // reported as imported.
    if (!admission) {
        return base::fail(path + "：" + admission.error() + kNothingStored);
    }
    if (!admission->refused.empty()) {
        return base::fail(path + "：" + refusedText(admission->refused) + kNothingStored);
    }
    // Built before the return statement moves the admission away, since the text is made from its
    // counts.
    std::string message = path + "：" + addedText(*admission);
    return FileImport{std::move(*admission), std::move(message)};
}

int runImport(const std::vector<std::string>& arguments, const std::string& executableDir) {
    // Serves only the texts of help and refusals; the values that count are in the options parsed
    // below.
    ImportOptions unused;
    const cli::CommandLine commandLine = importCommandLine(unused);
    const auto options = parseImportOptions(arguments, executableDir);
    if (!options) {
        return cli::refuse(commandLine, options.error());
    }
    if (options->showHelp) {
        std::fputs(cli::helpText(commandLine).c_str(), stdout);
        return 0;
    }
    const auto ground = openCommandGround(*options);
    if (!ground) {
        logLine(stderr, "lottery-server import：" + ground.error());
        return kUsageError;
    }
    int status = 0;
    for (const std::string& path : options->files) {
        // The time is taken anew for each file, so a draw that falls due while earlier files are
        // being imported is judged by the current time.
        const auto imported =
            importDrawFile(*ground->store, path, ground->calendar, clocks::systemClock().unixSeconds());
        if (imported) {
            logLine(stdout, imported->message);
        } else {
            logLine(stderr, "lottery-server import：" + imported.error());
            // Nothing sets the status back, and the loop goes on: with a bad first file and a good
            // second one, the second is stored and the command still returns 1.
            status = kSomeFilesFailed;
        }
    }
    return status;
}

} // namespace server
