#include "tests/server/support/programs.h"

#include "tests/support/child_process.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <gtest/gtest.h>

namespace servertest {

ProgramRun runProgram(const std::string& name, const std::vector<std::string>& arguments) {
    constexpr auto kProgramLimit = std::chrono::seconds(30);
    testsupport::TempDir directory;
    const testsupport::ChildOutput output{directory.file("out"), directory.file("err")};
    testsupport::ChildProcess program(testsupport::programPath(name), arguments, {},
                                      directory.path().string(), output);
    ProgramRun run;
    run.status = program.waitFor(kProgramLimit);
    run.out = testsupport::readFile(output.outPath);
    run.err = testsupport::readFile(output.errPath);
    return run;
}

std::string drawQuery(const testsupport::ServerProcess& server, const std::vector<std::string>& command) {
    std::vector<std::string> arguments = {"--deploy", server.deployPath(), "--init-url",
                                          server.baseUrl() + "/"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    const ProgramRun run = runProgram("draw-query", arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

} // namespace servertest
