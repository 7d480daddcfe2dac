// Writes plan-backtest's manual page from its table of options, at build time (cmake/ManualPages.cmake).
#include "cli/manual_page.h"

#include "tools/plan-backtest/backtest.h"

int main(int argc, char** argv) {
    backtest::Options unused;
    return cli::writeManualPage({backtest::commandLine(unused)}, argc, argv);
}
