#pragma once
// What the tools that read a draw history share on their command lines (cli/command_line.h): the form
// of their report, and the one FILE they read.

#include "base/result.h"
#include "cli/command_line.h"

#include <string>
#include <utility>
#include <vector>

namespace tools {

// The forms a tool's report comes in: --format text|csv|json.
enum class OutputFormat { Text, Csv, Json };

// --format F, read into `format`; `given` notes that it was given.
cli::Option formatOption(OutputFormat& format, std::string help, bool* given = nullptr);

// The FILE among the operands: empty when none was given (standard input); a failure for a second one.
base::Result<std::string> inputPathOf(const std::vector<std::string>& operands);

// A history tool's command line read by its table: the options into `Options`, with the one input file
// (inputPath) and what was asked (request: run, --help, --version).
template <typename Options>
base::Result<Options> readToolOptions(cli::CommandLine (*table)(Options&),
                                      const std::vector<std::string>& arguments) {
    Options options;
    const auto read = cli::read(table(options), arguments);
    if (!read) {
        return read.failure();
    }
    auto inputPath = inputPathOf(read->operands);
    if (!inputPath) {
        return inputPath.failure();
    }
    options.inputPath = std::move(*inputPath);
    options.request = read->request;
    return options;
}

} // namespace tools
