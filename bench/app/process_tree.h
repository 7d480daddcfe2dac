#pragma once
// A process and every process it started, as /proc shows them now: what each is (the web engine's
// helpers say it in their --type argument), its proportional set size and the CPU time it has used.
// Proportional set size shares each page among the processes that map it, so the figures of a tree add
// up to what the tree costs the machine.

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

struct ProcessFigures {
    pid_t pid = 0;
    std::string kind; // "main" for the root; the web engine's --type (utility: its sub-type) otherwise
    long pssKb = 0;
    long pssAnonKb = 0;
    long pssFileKb = 0;
    double cpuSeconds = 0; // user + system, with that of its children already reaped
};

// The root and its descendants, the root first; an empty list when the root is gone.
std::vector<ProcessFigures> processTree(pid_t root);

// The memory the tree maps, each page counted once however many of its processes map it: unlike the sum
// of proportional set sizes, it does not fall while other programs share the same libraries. Nothing
// when the page frames cannot be read (it takes root).
std::optional<long> distinctResidentKb(const std::vector<ProcessFigures>& tree);

// How many processes outside `tree` map a file whose path holds `fileName`. They share its pages with the
// tree, and lower its proportional set size while they run.
int processesSharing(const std::string& fileName, const std::vector<ProcessFigures>& tree);

// The machine's load average over the last minute.
double loadAverage();

} // namespace bench
