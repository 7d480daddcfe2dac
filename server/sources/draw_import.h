#pragma once
// lottery-server import FILE... [--db FILE] [--deploy FILE]: past draws from outside into the server's
// store. Each file is read whole in any of the three forms (draws/draw_file.h) with the deployment's
// calendar (a missing time is the timetable's, a missing seedBase the derived one) and admitted by the
// door (draw_door.h) all or nothing: a malformed row, a draw before its time (due more than two minutes
// from now), an issue that is no day of the calendar or before 2000, or a draw stored with another
// result stores nothing of that file, and the message names the row. Draws stored already with the same
// result are skipped, so importing a file twice adds nothing. Each draw keeps the file's name as its
// origin. A file is read up to kMostDrawFileBytes as it is read (text/files.h readBoundedFile: a file
// that grows meanwhile, or a pipe, is stopped there; one that shrinks is refused).
//
// A server running on the same database takes the imported draws up by itself within a tick
// (Lottery::refreshFromStore): its draw tables at once, its newest draw within half a second. Its due
// draws wait for a long import's write to end, and are never lost to it.

#include "base/result.h"
#include "cli/command_line.h"
#include "draws/draw_file.h"
#include "draws/lottery_calendar.h"
#include "server/lottery/draw_door.h"
#include "server/lottery/draw_store.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct ImportOptions {
    std::vector<std::string> files;
    std::string databasePath = "lottery.db";
    std::string deployPath; // default: net::programDeployPath
    bool showHelp = false;
};

// The table of the import's command line, each option read into `options`.
cli::CommandLine importCommandLine(ImportOptions& options);
// --db and --deploy, which the operator's commands (import, correct) share.
std::vector<cli::Option> storeOptions(ImportOptions& options);

// Reads the arguments after "import".
base::Result<ImportOptions> parseImportOptions(const std::vector<std::string>& arguments,
                                               const std::string& executableDir);
// The arguments after an operator's command read by its table; the words besides the options in `files`.
base::Result<ImportOptions> readCommandOptions(cli::CommandLine (*table)(ImportOptions&),
                                               const std::vector<std::string>& arguments,
                                               const std::string& executableDir);

// What an operator's command (import, correct) works on: the store and the deployment's calendar.
struct CommandGround {
    std::unique_ptr<DrawStore> store;
    draws::LotteryCalendar calendar;
};
// Fails, saying why, when the deployment or the store cannot be had.
base::Result<CommandGround> openCommandGround(const ImportOptions& options);

struct FileImport {
    Admission admission;
    std::string message; // what was added; names the file
};

// Imports one file into the store, as of `nowUnix`; a file longer than `mostBytes` is refused. A
// failure says why nothing of the file was stored, and names the file.
base::Result<FileImport> importDrawFile(DrawStore& store, const std::string& path,
                                        const draws::LotteryCalendar& calendar, int64_t nowUnix,
                                        size_t mostBytes = draws::kMostDrawFileBytes);

// The whole command: 0 when every file was imported, 1 when one or more could not be (the others
// are still imported; each file's outcome is printed), 2 for bad arguments or settings.
int runImport(const std::vector<std::string>& arguments, const std::string& executableDir);

} // namespace server
