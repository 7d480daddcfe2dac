#include "tests/support/child_process.h"

#include "tests/support/wait.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace testsupport {
namespace {

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

void redirect(posix_spawn_file_actions_t& actions, int stream, const std::string& path) {
    if (path.empty()) {
        posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, stream, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, const std::string& workingDirectory,
                           const ChildOutput& output) {
    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        variables.emplace_back(*variable); // the first of two equal names wins
    }
    std::vector<std::string> argvTexts = {program};
    argvTexts.insert(argvTexts.end(), arguments.begin(), arguments.end());
    const auto envp = pointersTo(variables);
    const auto argv = pointersTo(argvTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    redirect(actions, STDOUT_FILENO, output.outPath);
    if (!output.errPath.empty() && output.errPath == output.outPath) {
        // One file for both, as a terminal shows them: one open file, so that neither writes over the
        // other's lines.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    } else {
        redirect(actions, STDERR_FILENO, output.errPath);
    }
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    kill();
}

bool ChildProcess::ended() {
    if (pid_ <= 0) {
        return true;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) {
        return false;
    }
    pid_ = -1;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds limit) {
    if (!waitUntil([this] { return ended(); }, limit)) {
        return std::nullopt;
    }
    return exitCode_;
}

std::optional<int> ChildProcess::stop(std::chrono::milliseconds limit) {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
    }
    const auto exitCode = waitFor(limit);
    kill();
    return exitCode;
}

void ChildProcess::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        exitCode_ = -1;
    }
}

} // namespace testsupport
