#pragma once
// The project's command-line programs run by the server tests: lottery-server import and draw-query.

#include "tests/support/server_process.h"

#include <optional>
#include <string>
#include <vector>

namespace servertest {

struct ProgramRun {
    std::optional<int> status; // nothing when it did not end in time
    std::string out;
    std::string err;
};

// Runs a built program of the project with the arguments and waits (bounded) for it to end.
ProgramRun runProgram(const std::string& name, const std::vector<std::string>& arguments);

// draw-query against the server, with the server's deploy.ini; its standard output.
std::string drawQuery(const testsupport::ServerProcess& server, const std::vector<std::string>& command);

} // namespace servertest
