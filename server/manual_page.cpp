// Writes lottery-server's manual page from the tables of options of the server and of its commands
// (import, correct), at build time (cmake/ManualPages.cmake).
#include "cli/manual_page.h"

#include "server/launch_options.h"
#include "server/sources/draw_correction.h"
#include "server/sources/draw_import.h"

int main(int argc, char** argv) {
    server::LaunchReading launch;
    server::ImportOptions imported;
    server::ImportOptions corrected;
    return cli::writeManualPage(
        {server::launchCommandLine(launch),
         {server::importCommandLine(imported), server::correctCommandLine(corrected)}},
        argc, argv);
}
