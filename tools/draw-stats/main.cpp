// draw-stats [--window W] [--format text|csv|json] [--issues-per-day N] [FILE]
#include "tools/common/input_text.h"
#include "tools/draw-stats/draw_stats.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One status for every failure, from a bad option to a failed write.
constexpr int kExitFailure = 2;

int fail(const std::string& message) {
    std::fprintf(stderr, "draw-stats: %s\n", message.c_str());
    return kExitFailure;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    drawstats::Options options;
    std::string error;
    if (!drawstats::parseOptions(arguments, options, error)) {
        return fail(error + "\nTry 'draw-stats --help'.");
    }
    // Answered before any input is read, so --help does not wait on standard input.
    if (options.help) {
        std::fputs(drawstats::usageText().c_str(), stdout);
        return 0;
    }
    tools::InputText input;
    draws::DrawStatistics statistics;
    // The order matters: countHistory runs only on text that was read, and the view it gets
    // belongs to `input`, which must outlive the call.
    if (!input.read(options.inputPath, error) ||
        !drawstats::countHistory(input.text(), options, statistics, error)) {
        return fail(error);
    }
    const std::string output = drawstats::statisticsReport(statistics, options.format);
    // Output is buffered, so a full disk may show only at the flush. Without both checks, output
    // cut short could end with status 0.
    if (std::fwrite(output.data(), 1, output.size(), stdout) != output.size() || std::fflush(stdout) != 0) {
        return fail(std::string("cannot write the output: ") + std::strerror(errno));
    }
    return 0;
}
