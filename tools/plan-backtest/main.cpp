// plan-backtest --plan NAME [--window N] [--issues-per-day N] [--key TEXT] [--plot FILE.svg] [FILE]
// plan-backtest --summary (--plan NAME... | --all) [--format text|csv|json] [--plot FILE.svg] ...
#include "tools/common/input_text.h"
#include "tools/plan-backtest/backtest.h"
#include "tools/plan-backtest/plot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kExitFailure = 2;

// Hands back the exit status after printing, so main can report a failure and leave in one return
// statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "plan-backtest: %s\n", message.c_str());
    return kExitFailure;
}

bool writeFile(const std::string& path, const std::string& bytes, std::string& error) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // The flush pushes buffered bytes out while the stream can still be tested; a full disk
    // noticed later, in the destructor, would go unreported.
    if (!(file << bytes) || !file.flush()) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    backtest::Options options;
    std::string error;
    if (!backtest::parseOptions(arguments, options, error)) {
        return fail(error + "\nTry 'plan-backtest --help'.");
    }
    if (options.help) {
        std::fputs(backtest::usageText().c_str(), stdout);
        return 0;
    }
    const backtest::ReportOptions& report = options.report;
    tools::InputText input;
    if (!input.read(options.inputPath, error)) {
        return fail(error);
    }
    std::string output;
    backtest::Summary summary;
    // The plan text is needed only without --summary, and the tallies with --summary or --plot. A
    // run with --plot alone therefore replays the same input twice, once for the text on standard
    // output and once for the picture.
    if (!report.summary && !backtest::runBacktest(options, input.text(), output, error)) {
        return fail(error);
    }
    if ((report.summary || !report.plotPath.empty()) &&
        !backtest::runSummary(options, input.text(), summary, error)) {
        return fail(error);
    }
    if (report.summary) {
        output = backtest::summaryText(summary, report.format.value_or(backtest::ReportFormat::Text));
    }
    // The picture is written before standard output, so a plot that cannot be saved ends the run
    // with no report printed.
    if (!report.plotPath.empty() && !writeFile(report.plotPath, backtest::plotSvg(summary), error)) {
        return fail(error);
    }
    // Checking fflush too catches an error that shows up when the C library's buffer is finally
    // written.
    if (std::fwrite(output.data(), 1, output.size(), stdout) != output.size() || std::fflush(stdout) != 0) {
        return fail(std::string("cannot write the output: ") + std::strerror(errno));
    }
    return 0;
}
