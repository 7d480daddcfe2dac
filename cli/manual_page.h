#pragma once
// A program's manual page in roff (man(7)), made from the same tables as its --help: NAME, SYNOPSIS,
// DESCRIPTION, its commands, OPTIONS, the test-only options in a section of their own, EXIT STATUS.
// The lines are broken here, Chinese text included (groff does not break between Chinese characters),
// and left-aligned (.ad l): a justified line of Chinese would stretch its few blanks into wide gaps.
//
// Written at build time by a small program beside each program (cmake/ManualPages.cmake):
//
//     int main(int argc, char** argv) {
//         drawstats::Options unused;
//         return cli::writeManualPage({drawstats::commandLine(unused)}, argc, argv);
//     }

#include "cli/command_line.h"

#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct ManualPage {
    CommandLine program;               // the program's own table
    std::vector<CommandLine> commands; // those of its commands that have tables of their own
};

// The page, dated `date` (YYYY-MM-DD) and carrying this build's version.
std::string manualPageText(const ManualPage& page, std::string_view date);

// The body of a page writer: `writer OUTPUT DATE` writes the page to OUTPUT; 0 when written, 2 with a
// message on standard error otherwise.
int writeManualPage(const ManualPage& page, int argc, char** argv);

} // namespace cli
