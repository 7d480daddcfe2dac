#pragma once
// A command-line tool of the project run to its end by a test: standard input from a file, both outputs
// captured.

#include <string>
#include <vector>

namespace testsupport {

struct ToolRun {
    int exitStatus = -1; // -1 when it could not start or ended by a signal
    std::string out;
    std::string err;
};

// Runs the built program `name` with `arguments` (argv[1..]) and waits for it.
ToolRun runTool(const std::string& name, const std::vector<std::string>& arguments,
                const std::string& inputPath = "/dev/null");

} // namespace testsupport
