/*
 * Starts a built program with posix_spawn, waits for it to end and returns its exit status and
 * both outputs. The outputs go to files in a temporary directory rather than pipes, so a tool that
 * writes a lot cannot block while nobody reads.
 */
#include "tests/support/tool_run.h"

#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; the tool inherits the test's environment through
// it.
extern char** environ;

namespace testsupport {

ToolRun runTool(const std::string& name, const std::vector<std::string>& arguments,
                const std::string& inputPath) {
    TempDir directory;
    const std::string outPath = directory.file("out");
    const std::string errPath = directory.file("err");
    const std::string program = programPath(name);
    // The pointers borrow from program and arguments, which both outlive the spawn.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ToolRun run;
    // posix_spawn returns its error number directly. exitStatus keeps its initial -1 here.
    if (spawned != 0) {
        run.err = "cannot start " + program;
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A tool that exits with 3 gives 3; one ended by a signal has no exit code and gives -1.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

} // namespace testsupport
