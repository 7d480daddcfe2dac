#pragma once
// A program of the project run as a child process by a test: started with extra environment variables
// in a working directory of the test's choice, its output discarded or kept in files, waited for with a
// bound, and killed at the end if it still runs.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Where the child's standard output and standard error go: an empty path discards the stream, a file
// is created or emptied first.
struct ChildOutput {
    std::string outPath;
    std::string errPath;
};

class ChildProcess {
public:
    // Starts `program` with `arguments` (argv[1..]); `environment` entries (NAME=value) come on top of
    // the test's own environment. started() tells whether it could be started.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& workingDirectory,
                 const ChildOutput& output = {});
    ~ChildProcess(); // kills it when it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0 || exitCode_.has_value(); }
    pid_t pid() const { return pid_; }
    // Reaps it without waiting; true once it has ended (or never started).
    bool ended();

    // Its exit code once it has ended within the limit; nothing while it still runs (or it was killed
    // by a signal, which gives -1).
    std::optional<int> waitFor(std::chrono::milliseconds limit);
    // Asks it to end (SIGTERM) and waits up to the limit; then kills it. Its exit code when it ended
    // by itself in time.
    std::optional<int> stop(std::chrono::milliseconds limit);
    void kill();

private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

} // namespace testsupport
