// draw-stats [--window W] [--format text|csv|json] [--issues-per-day N] [FILE]
#include "tools/common/report_tool.h"
#include "tools/draw-stats/draw_stats.h"

int main(int argc, char** argv) {
    return tools::runReportTool(
        "draw-stats", drawstats::commandLine, drawstats::parseOptions, {argv + 1, argv + argc},
        [](const drawstats::Options& options, const std::string& history) -> base::Result<std::string> {
            // The whole history is counted before anything is rendered, so a failure is passed on
            // in place of a report and no partly written statistics come out.
            const auto statistics = drawstats::countHistory(history, options);
            if (!statistics) {
                return statistics.failure();
            }
            return drawstats::statisticsReport(*statistics, options.format);
        });
}
