// plan-backtest --plan NAME [--window N] [--issues-per-day N] [--key TEXT] [--plot FILE.svg] [FILE]
// plan-backtest --summary (--plan NAME... | --all) [--format text|csv|json] [--plot FILE.svg] ...
#include "tools/common/report_tool.h"
#include "tools/plan-backtest/backtest.h"
#include "tools/plan-backtest/plot.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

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
    return tools::runReportTool("plan-backtest", backtest::commandLine, backtest::parseOptions,
                                {argv + 1, argv + argc}, report);
}
