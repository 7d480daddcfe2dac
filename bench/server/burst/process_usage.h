#pragma once
// The CPU time and resident memory of the processes under test (the server, or the proxy and the
// replicas of a cluster), read from /proc, so that the figures show what serving the burst cost them.

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace burst {

struct WatchedProcess {
    std::string label; // "lottery-server", "haproxy", "replica-1"...
    pid_t pid = 0;
};

struct ProcessUsage {
    double cpuSeconds = 0; // user and system time since the process started
    int64_t residentBytes = 0;
};

std::optional<ProcessUsage> readProcessUsage(pid_t pid);

// Raises this process's soft limit of open files to `wanted` (the hard limit too when allowed, as for
// root). The limit in force afterwards.
uint64_t raiseOpenFilesLimit(uint64_t wanted);

} // namespace burst
