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
                           const ChildOutput& output, ChildGroup group)
    : group_(group) {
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
    redirect(actions, STDERR_FILENO, output.errPath);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (group_ == ChildGroup::Own) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0); // the child's own id names its group
    }
    if (posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0) {
        pid_ = -1;
    }
    posix_spawnattr_destroy(&attributes);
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

void ChildProcess::signal(int number) const {
    ::kill(group_ == ChildGroup::Own ? -pid_ : pid_, number);
}

std::optional<int> ChildProcess::stop(std::chrono::milliseconds limit) {
    if (pid_ > 0) {
        signal(SIGTERM);
    }
    const auto exitCode = waitFor(limit);
    kill();
    return exitCode;
}

void ChildProcess::kill() {
    if (pid_ > 0) {
        signal(SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        exitCode_ = -1;
    }
}

} // namespace testsupport
