// plan-backtest --plan NAME [--window N] [--key TEXT] [FILE]
#include "tools/plan-backtest/backtest.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kExitFailure = 2;

int fail(const std::string& message) {
    std::fprintf(stderr, "plan-backtest: %s\n", message.c_str());
    return kExitFailure;
}

bool readAll(std::FILE* file, std::string& content) {
    char buffer[1 << 16];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        content.append(buffer, got);
    }
    return !std::ferror(file);
}

bool readInput(const std::string& path, std::string& content, std::string& error) {
    const bool standardInput = path.empty() || path == "-";
    std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool read = readAll(file, content);
    const int readErrno = errno;
    if (!standardInput) {
        std::fclose(file);
    }
    if (!read) {
        error = "cannot read " + (standardInput ? std::string("standard input") : path) + ": " +
                std::strerror(readErrno);
    }
    return read;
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
    std::string input;
    std::vector<backtest::HistoryDraw> draws;
    std::string planText;
    if (!readInput(options.inputPath, input, error) || !backtest::parseHistory(input, draws, error) ||
        !backtest::runBacktest(options, draws, planText, error)) {
        return fail(error);
    }
    if (std::fwrite(planText.data(), 1, planText.size(), stdout) != planText.size() ||
        std::fflush(stdout) != 0) {
        return fail(std::string("cannot write the plan text: ") + std::strerror(errno));
    }
    return 0;
}
