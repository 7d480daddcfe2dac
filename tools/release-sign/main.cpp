/*
 * Passes the command line, minus the program name, to releasesign::run.
 */
#include "tools/release-sign/release_sign.h"

#include <iostream>

int main(int argc, char** argv) {
    return releasesign::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
