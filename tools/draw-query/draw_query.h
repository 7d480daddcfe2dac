#pragma once
// draw-query: asks the lottery server what the client would ask it, and prints the answers.

#include "cli/command_line.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace drawquery {

// Runs the tool over its arguments (without the program name); returns the exit status: 0 done,
// 1 the server or the deployment settings failed (the reason on `err`), 2 bad arguments (what was wrong
// on `err`).
int run(const std::vector<std::string>& args, const std::string& executableDir, std::ostream& out,
        std::ostream& err);

// The table of the command line, for the manual page.
cli::CommandLine manualCommandLine();

} // namespace drawquery
