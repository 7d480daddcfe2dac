// draw-stats [--window W] [--format text|csv|json] [--issues-per-day N] [FILE]
#include "tools/common/input_text.h"
#include "tools/draw-stats/draw_stats.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kExitFailure = 2;

int fail(const std::string& message) {
    std::fprintf(stderr, "draw-stats：%s\n", message.c_str());
    return kExitFailure;
}

} // namespace

int main(int argc, char** argv) {
    drawstats::Options unused;
    const cli::CommandLine commandLine = drawstats::commandLine(unused);
    const auto options = drawstats::parseOptions({argv + 1, argv + argc});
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
    const auto statistics = drawstats::countHistory(*input, *options);
    if (!statistics) {
        return fail(statistics.error());
    }
    const std::string output = drawstats::statisticsReport(*statistics, options->format);
    if (std::fwrite(output.data(), 1, output.size(), stdout) != output.size() || std::fflush(stdout) != 0) {
        return fail(std::string("无法写出结果：") + std::strerror(errno));
    }
    return 0;
}
