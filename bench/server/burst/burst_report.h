#pragma once
// The figures of a run, per draw: the times until 50 %, 99 % and 100 % of the clients held it after its
// admission, the failed calls by cause, the peak of answers a second, and what the watched processes
// spent (CPU seconds, peak resident memory) between its admission and the next. As text for a person
// and as JSON for a test.

#include "bench/server/burst/draw_tally.h"
#include "bench/server/burst/process_usage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace burst {

// What the watched processes spent in one draw's window.
struct WindowUsage {
    std::vector<double> cpuSeconds;         // per watched process
    std::vector<int64_t> peakResidentBytes; // per watched process
};

struct DrawReport {
    const DrawFigures* figures = nullptr;
    uint64_t peakAnswersPerSecond = 0;
    WindowUsage usage;
};

struct RunReport {
    size_t clients = 0;
    std::vector<WatchedProcess> processes;
    std::vector<DrawReport> draws;
    uint64_t wentBackwards = 0;
    int mostFailedPollsInARow = 0;
    uint64_t heldBack = 0; // exchanges that waited for the open-files limit
};

std::string reportText(const RunReport& report);
std::string reportJson(const RunReport& report);

} // namespace burst
