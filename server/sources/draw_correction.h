#pragma once
// lottery-server correct ISSUE RESULT [--db FILE] [--deploy FILE]: the operator's correction of one
// stored result, on purpose. No source ever overwrites a stored result (draw_door.h); when one was
// wrong, the operator puts it right here. The issue must be stored and due (the door's rules of time and
// issue hold), the result five digits; the old and the new result are written to the log, and the
// draw's origin detail keeps the old one. A server running on the database shows it within a tick.

#include "cli/command_line.h"
#include "server/sources/draw_import.h"

#include <string>
#include <vector>

namespace server {

// 0 when corrected, 1 when refused (not stored, not due, not an issue of the calendar), 2 for bad
// arguments or settings.
int runCorrect(const std::vector<std::string>& arguments, const std::string& executableDir);

// The table of the correction's command line: the import's options, an issue and a result.
cli::CommandLine correctCommandLine(ImportOptions& options);

} // namespace server
