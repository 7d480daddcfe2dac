/*
 * Finds the directory the program lies in, through the /proc link or else argv[0], and runs the
 * tool with it.
 */
#include "tools/draw-query/draw_query.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        executable = std::filesystem::absolute(argv[0], error);
    }
    return drawquery::run(std::vector<std::string>(argv + 1, argv + argc), executable.parent_path().string(),
                          std::cout, std::cerr);
}
