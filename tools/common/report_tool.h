#pragma once
// The whole run of a tool that reads a draw history and writes a report (draw-stats, plan-backtest):
// the command line read by the tool's table (refused, or --help and --version answered), the input
// read (input_text.h), the report made and written on standard output. A failure is told on standard
// error as "program：message" and ends with kToolFailure.
//
//     return tools::runReportTool("draw-stats", commandLine, parseOptions, {argv + 1, argv + argc},
//                                 [](const Options& options, std::string_view history) { ... });

#include "base/result.h"
#include "cli/command_line.h"
#include "tools/common/input_text.h"

#include <string>
#include <string_view>
#include <vector>

namespace tools {

inline constexpr int kToolFailure = 2;

// Tells the failure and gives kToolFailure.
int toolFailure(std::string_view program, std::string_view message);

// Writes the report on standard output: 0, or a failure to write told as any other.
int writeReport(std::string_view program, const std::string& report);

// `makeReport(options, input)` gives the report as a base::Result<std::string>.
template <typename Options, typename MakeReport>
int runReportTool(std::string_view program, cli::CommandLine (*table)(Options&),
                  base::Result<Options> (*parse)(const std::vector<std::string>&),
                  const std::vector<std::string>& arguments, MakeReport makeReport) {
    Options unused;
    const cli::CommandLine commandLine = table(unused);
    const auto options = parse(arguments);
    if (!options) {
        return cli::refuse(commandLine, options.error());
    }
    if (const auto answered = cli::answerRequest(commandLine, options->request)) {
        return *answered;
    }
    const auto input = readInput(options->inputPath);
    if (!input) {
        return toolFailure(program, input.error());
    }
    const base::Result<std::string> report = makeReport(*options, *input);
    if (!report) {
        return toolFailure(program, report.error());
    }
    return writeReport(program, *report);
}

} // namespace tools
