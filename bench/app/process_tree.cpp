/*
 * Reads Linux's /proc to measure a process and its descendants, and what other processes share
 * with them. A tree is built from one snapshot of parent links, walked from the root, with each
 * process's kind, CPU time and set sizes read as it is reached. That list is then the input for
 * counting distinct page frames and for finding outside processes that map a given file. Processes
 * may end between one read and the next, so a file that cannot be read yields empty or zero
 * values, not an error.
 */
#include "bench/app/process_tree.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <unordered_set>

namespace bench {
namespace {

// /proc/PID/stat after the command name, which may hold spaces: field 0 is the state, 1 the parent,
// 11 and 12 user and system time, 13 and 14 those of reaped children.
std::vector<std::string> statFieldsAfterName(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The name stands in parentheses and may itself hold ')', so the last one ends it: "42 (a) b)
    // S 1" leaves "S 1".
    const size_t close = line.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos) {
        return fields;
    }
    std::istringstream rest(line.substr(close + 1));
    for (std::string field; rest >> field;) {
        fields.push_back(field);
    }
    return fields;
}

// The kernel separates arguments with NUL bytes, so spaces inside an argument survive. The list is
// empty when the process is gone or has no command line.
std::vector<std::string> commandLine(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(in, argument, '\0');) {
        arguments.push_back(argument);
    }
    return arguments;
}

// The '=' is part of the prefix, so "type" does not match "--type-x=1". The first match wins; an
// absent option and one with an empty value both give an empty string.
std::string optionValue(const std::vector<std::string>& arguments, const std::string& name) {
    const std::string prefix = "--" + name + "=";
    for (const auto& argument : arguments) {
        if (argument.starts_with(prefix)) {
            return argument.substr(prefix.size());
        }
    }
    return {};
}

// "renderer", "zygote", "gpu-process", "utility network.mojom.NetworkService", ...
std::string helperKind(pid_t pid) {
    const auto arguments = commandLine(pid);
    std::string kind = optionValue(arguments, "type");
    // Without a --type the process goes by its program's file name, or "?" when its command line
    // is empty.
    if (kind.empty()) {
        return arguments.empty() ? "?" : std::filesystem::path(arguments[0]).filename().string();
    }
    if (const std::string sub = optionValue(arguments, "utility-sub-type"); !sub.empty()) {
        kind += " " + sub;
    }
    return kind;
}

void readSetSizes(ProcessFigures& figures) {
    std::ifstream in("/proc/" + std::to_string(figures.pid) + "/smaps_rollup");
    // The keys keep their colon and must match whole, so "Pss:" does not also catch "Pss_Dirty:".
    // A figure whose line is not found keeps its zero.
    const std::map<std::string, long*> wanted = {
        {"Pss:", &figures.pssKb}, {"Pss_Anon:", &figures.pssAnonKb}, {"Pss_File:", &figures.pssFileKb}};
    // The first line names the range rolled up; then one "Name:  value kB" a line.
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name;
        long kilobytes = 0;
        if (fields >> name >> kilobytes) {
            if (const auto field = wanted.find(name); field != wanted.end()) {
                *field->second = kilobytes;
            }
        }
    }
}

// Needs at least 15 fields, since at() throws otherwise; processTree checks this first. At 100
// ticks a second, 250 ticks give 2.5 seconds.
double cpuSeconds(const std::vector<std::string>& fields) {
    double ticks = 0;
    for (const size_t index : {11, 12, 13, 14}) {
        ticks += std::stod(fields.at(index));
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::vector<pid_t> allProcesses() {
    std::vector<pid_t> processes;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only the all-digit entries of /proc are processes; the check also keeps stoi from
        // throwing on names such as "self".
        if (name.find_first_not_of("0123456789") == std::string::npos) {
            processes.push_back(std::stoi(name));
        }
    }
    return processes;
}

std::multimap<pid_t, pid_t> childrenByParent() {
    std::multimap<pid_t, pid_t> children;
    for (const pid_t pid : allProcesses()) {
        // A process that ended after the listing has no fields and is left out.
        if (const auto fields = statFieldsAfterName(pid); fields.size() > 1) {
            children.emplace(std::stoi(fields[1]), pid);
        }
    }
    return children;
}

bool mapsFile(pid_t pid, const std::string& fileName) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(in, line);) {
        if (line.find(fileName) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<ProcessFigures> processTree(pid_t root) {
    const auto children = childrenByParent();
    std::vector<ProcessFigures> tree;
    // A process still to visit, with the kind given to its parent, which is needed to tell a
    // forked renderer from the zygote itself.
    struct Pending {
        pid_t pid;
        std::string parentKind;
    };
    std::vector<Pending> pending = {{root, {}}};
    while (!pending.empty()) {
        const auto [pid, parentKind] = pending.back();
        pending.pop_back();
        const auto fields = statFieldsAfterName(pid);
        // Skips processes that are gone and zombies, which hold no memory any more; the size check
        // also covers the highest index cpuSeconds reads, 14.
        if (fields.size() < 15 || fields[0] == "Z") {
            continue;
        }
        ProcessFigures figures;
        figures.pid = pid;
        figures.kind = pid == root ? "main" : helperKind(pid);
        // What a zygote forks keeps the zygote's command line: the page's renderer.
        if (figures.kind == "zygote" && parentKind == "zygote") {
            figures.kind = "renderer";
        }
        figures.cpuSeconds = cpuSeconds(fields);
        readSetSizes(figures);
        tree.push_back(figures);
        // Children are pushed only after their parent is stored, so the root always comes first in
        // the result.
        for (auto [child, end] = children.equal_range(pid); child != end; ++child) {
            pending.push_back({child->second, figures.kind});
        }
    }
    return tree;
}

std::optional<long> distinctResidentKb(const std::vector<ProcessFigures>& tree) {
    // In a pagemap entry bit 63 says the page is in memory, and bits 0 to 54 then hold its frame
    // number.
    constexpr uint64_t kPresent = uint64_t{1} << 63;
    constexpr uint64_t kFrameMask = (uint64_t{1} << 55) - 1;
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    std::unordered_set<uint64_t> frames;
    bool framesReadable = false;
    for (const auto& process : tree) {
        const std::string directory = "/proc/" + std::to_string(process.pid);
        const int pagemap = ::open((directory + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC);
        if (pagemap < 0) {
            continue;
        }
        // Only the ranges that hold pages: the engine reserves gigabytes it never touches.
        std::ifstream smaps(directory + "/smaps");
        uint64_t start = 0;
        uint64_t end = 0;
        for (std::string line; std::getline(smaps, line);) {
            // A mapping's header begins "start-end " in hexadecimal; the dash before the first
            // space tells it from the "Name: value" lines, which refer to the last header read.
            if (const size_t dash = line.find('-'); dash != std::string::npos && dash < line.find(' ')) {
                start = std::stoull(line.substr(0, dash), nullptr, 16);
                end = std::stoull(line.substr(dash + 1, line.find(' ') - dash - 1), nullptr, 16);
                continue;
            }
            if (!line.starts_with("Rss:") || std::stol(line.substr(4)) == 0) {
                continue;
            }
            std::vector<uint64_t> entries((end - start) / pageBytes);
            // Pagemap holds one 8-byte entry per virtual page. With 4096-byte pages, the range
            // 10000-13000 (hex) needs 3 entries, from offset 16 × 8 = 128.
            const auto offset = static_cast<off_t>(start / pageBytes * sizeof(uint64_t));
            const ssize_t got = ::pread(pagemap, entries.data(), entries.size() * sizeof(uint64_t), offset);
            // Uses only the entries actually read: a short read gives fewer, a failed one none.
            for (size_t index = 0; got > 0 && index < static_cast<size_t>(got) / sizeof(uint64_t); ++index) {
                if ((entries[index] & kPresent) != 0) {
                    frames.insert(entries[index] & kFrameMask);
                    framesReadable = framesReadable || (entries[index] & kFrameMask) != 0;
                }
            }
        }
        ::close(pagemap);
    }
    // Without the privilege the kernel reports frame numbers as zero, which would collapse all
    // pages into one; a single nonzero frame shows that the numbers are real.
    if (!framesReadable) {
        return std::nullopt;
    }
    // For example, 300 frames of 4096 bytes make 1200 kB.
    return static_cast<long>(frames.size()) * pageBytes / 1024;
}

int processesSharing(const std::string& fileName, const std::vector<ProcessFigures>& tree) {
    int sharing = 0;
    for (const pid_t pid : allProcesses()) {
        const bool inTree =
            std::any_of(tree.begin(), tree.end(), [pid](const auto& p) { return p.pid == pid; });
        // The measuring process is left out too. A process whose maps cannot be read counts as not
        // sharing.
        if (!inTree && pid != ::getpid() && mapsFile(pid, fileName)) {
            ++sharing;
        }
    }
    return sharing;
}

double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double oneMinute = 0;
    in >> oneMinute;
    return oneMinute;
}

} // namespace bench
