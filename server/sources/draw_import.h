#pragma once
// lottery-server import FILE... [--db FILE] [--deploy FILE]: past draws from outside into the server's
// store. Each file is read whole in any of the three forms (draws/draw_file.h) with the deployment's
// calendar (a missing time is the timetable's, a missing seedBase the derived one) and stored in one
// transaction: a malformed row, or a draw stored with another result, stores nothing of that file.
// Draws stored already with the same result are skipped, so importing a file twice adds nothing.
//
// A server running on the same database takes the imported draws up by itself within a tick
// (Lottery::refreshFromStore): its draw tables at once, its newest draw within half a second.

#include "draws/lottery_calendar.h"
#include "server/lottery/draw_store.h"

#include <string>
#include <vector>

namespace server {

struct ImportOptions {
    std::vector<std::string> files;
    std::string databasePath = "lottery.db";
    std::string deployPath; // default: net::programDeployPath
    bool showHelp = false;
};

struct ImportParse {
    bool ok = false;
    ImportOptions options;
    std::string error;
};

// Reads the arguments after "import".
ImportParse parseImportOptions(const std::vector<std::string>& arguments, const std::string& executableDir);

struct FileImport {
    bool ok = false;
    AddReport report;
    std::string message; // what was added, or why nothing was; names the file
};

// Imports one file into the store.
FileImport importDrawFile(DrawStore& store, const std::string& path, const draws::LotteryCalendar& calendar);

// The whole command: 0 when every file was imported, 1 when one or more could not be (the others
// are still imported; each file's outcome is printed), 2 for bad arguments or settings.
int runImport(const std::vector<std::string>& arguments, const std::string& executableDir);

std::string importUsageText();

} // namespace server
