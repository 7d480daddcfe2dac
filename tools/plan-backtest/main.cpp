// plan-backtest --plan NAME [--window N] [--issues-per-day N] [--key TEXT] [FILE]
#include "tools/plan-backtest/backtest.h"
#include "tools/plan-backtest/input_text.h"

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
    backtest::InputText input;
    std::string planText;
    if (!input.read(options.inputPath, error) ||
        !backtest::runBacktest(options, input.text(), planText, error)) {
        return fail(error);
    }
    if (std::fwrite(planText.data(), 1, planText.size(), stdout) != planText.size() ||
        std::fflush(stdout) != 0) {
        return fail(std::string("cannot write the plan text: ") + std::strerror(errno));
    }
    return 0;
}
