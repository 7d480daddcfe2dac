// Writes draw-query's manual page from its table of options, at build time (cmake/ManualPages.cmake).
#include "cli/manual_page.h"

#include "tools/draw-query/draw_query.h"

int main(int argc, char** argv) {
    return cli::writeManualPage({drawquery::manualCommandLine()}, argc, argv);
}
