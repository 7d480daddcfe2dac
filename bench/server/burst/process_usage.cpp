/*
 * Reads a process's CPU time and resident memory from /proc, and separately raises this process's
 * own limit of open files as far as the system lets it.
 */
#include "bench/server/burst/process_usage.h"

#include "text/files.h"

#include <cstdlib>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace burst {

// Gives nothing when either file cannot be read, as when the process has ended.
std::optional<ProcessUsage> readProcessUsage(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid);
    const auto stat = text::readWholeFile(folder + "/stat");
    const auto status = text::readWholeFile(folder + "/status");
    if (!stat || !status) {
        return std::nullopt;
    }
    // The command name in parentheses may hold spaces; the fields after it are plain.
    const size_t close = stat->rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    // Skips the parenthesis and the space after it, so the first field read is number 3.
    std::istringstream fields(stat->substr(close + 2));
    std::string field;
    uint64_t userTicks = 0;
    uint64_t systemTicks = 0;
    // Fields 3.. of stat: utime is the 14th and stime the 15th of the whole line.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) {
            userTicks = std::strtoull(field.c_str(), nullptr, 10);
        } else if (index == 15) {
            systemTicks = std::strtoull(field.c_str(), nullptr, 10);
        }
    }
    ProcessUsage usage;
    // At 100 ticks a second, 250 user and 50 system ticks make 3.0 seconds.
    usage.cpuSeconds =
        static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    const size_t rss = status->find("VmRSS:");
    if (rss != std::string::npos) {
        // The label is 6 characters long and the figure is in kB. Without a VmRSS line the memory
        // stays 0.
        usage.residentBytes = std::strtoll(status->c_str() + rss + 6, nullptr, 10) * 1024;
    }
    return usage;
}

uint64_t raiseOpenFilesLimit(uint64_t wanted) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur >= wanted) {
        return limit.rlim_cur;
    }
    if (limit.rlim_max < wanted) {
        rlimit higher{wanted, wanted};
        if (setrlimit(RLIMIT_NOFILE, &higher) == 0) {
            return wanted;
        }
    }
    // When the hard limit cannot be raised, the soft one goes up to it: wanting 100000 under a
    // hard limit of 4096 gives 4096.
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, wanted);
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}

} // namespace burst
