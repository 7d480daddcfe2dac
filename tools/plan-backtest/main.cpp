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

int fail(const std::string& message) {
    std::fprintf(stderr, "plan-backtest：%s\n", message.c_str());
    return kExitFailure;
}

base::Result<void> writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!(file << bytes) || !file.flush()) {
        return base::fail("无法写入 " + path + "：" + std::strerror(errno));
    }
    return base::ok();
}

// The plan text, or the summary, as the options ask; the plot written when asked for.
base::Result<std::string> report(const backtest::Options& options, std::string_view history) {
    const backtest::ReportOptions& report = options.report;
    std::string output;
    if (!report.summary) {
        auto planText = backtest::runBacktest(options, history);
        if (!planText) {
            return planText.failure();
        }
        output = std::move(*planText);
    }
    if (!report.summary && report.plotPath.empty()) {
        return output;
    }
    const auto summary = backtest::runSummary(options, history);
    if (!summary) {
        return summary.failure();
    }
    if (!report.plotPath.empty()) {
        if (auto written = writeFile(report.plotPath, backtest::plotSvg(*summary)); !written) {
            return written.failure();
        }
    }
    return report.summary ? backtest::summaryText(*summary, report.format) : output;
}

} // namespace

int main(int argc, char** argv) {
    backtest::Options unused;
    const cli::CommandLine commandLine = backtest::commandLine(unused);
    const auto options = backtest::parseOptions({argv + 1, argv + argc});
    if (!options) {
        return cli::refuse(commandLine, options.error());
    }
    if (const auto answered = cli::answerRequest(commandLine, options->request)) {
        return *answered;
    }
    const auto input = tools::readInput(options->inputPath);
    if (!input) {
        return fail(input.error());
    }
    const auto output = report(*options, *input);
    if (!output) {
        return fail(output.error());
    }
    if (std::fwrite(output->data(), 1, output->size(), stdout) != output->size() ||
        std::fflush(stdout) != 0) {
        return fail(std::string("无法写出结果：") + std::strerror(errno));
    }
    return 0;
}
