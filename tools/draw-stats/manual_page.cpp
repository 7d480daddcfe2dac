// Writes draw-stats' manual page from its table of options, at build time (cmake/ManualPages.cmake).
#include "cli/manual_page.h"

#include "tools/draw-stats/draw_stats.h"

int main(int argc, char** argv) {
    drawstats::Options unused;
    return cli::writeManualPage({drawstats::commandLine(unused)}, argc, argv);
}
