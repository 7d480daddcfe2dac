#pragma once
// A share of the simulated clients, run in a process of its own: a process may hold only so many open
// descriptors, and every client needs one for each connection it has open, so a large run is split
// over several processes. The share runs until its clients all hold the last draw followed, or until it
// is told to stop (SIGTERM), then writes what it saw to a file for the parent to add up.

#include "bench/server/burst/exchange_loop.h"
#include "draws/deployment.h"
#include "draws/draw_record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace burst {

// What every share starts from: the settings and the start-up answers, made once by the parent.
struct RunStart {
    draws::DeploymentLoad deployment;
    Endpoint drawUrl;
    Endpoint latestIssueUrl;
    draws::DrawPair held;  // the newest draw when the run began
    std::string lastIssue; // the last draw followed
};

struct ShareOrder {
    uint32_t firstSource = 0; // the clients' addresses follow on from here
    size_t clients = 0;
    uint32_t seed = 1; // of the draw-clock phases
    int64_t limitUnixMs = 0;
    std::string outPath;
};

// The next loopback address after `address`, skipping the .0 and .255 of each /24.
uint32_t nextSource(uint32_t address);

// Runs the share to its end; the exit code of its process.
int runClientShare(const RunStart& start, const ShareOrder& share);

// What a share wrote: its tally, the answers it received each second, the exchanges it held back.
struct ShareOutcome {
    std::string tallyJson;
    std::vector<std::pair<int64_t, uint64_t>> answersPerSecond;
    uint64_t heldBack = 0;
};
bool readShareOutcome(const std::string& path, ShareOutcome& outcome);

} // namespace burst
