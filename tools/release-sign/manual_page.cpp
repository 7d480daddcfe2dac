// Writes release-sign's manual page from the tables of its commands, at build time
// (cmake/ManualPages.cmake).
#include "cli/manual_page.h"

#include "tools/release-sign/release_sign.h"

int main(int argc, char** argv) {
    return cli::writeManualPage(releasesign::manualPage(), argc, argv);
}
