#pragma once
// One run of the burst: the start-up call made once as the client makes it (init, then the newest
// draw), N simulated clients that hold that draw and come due together at the next one, an observer
// that sees each draw's admission, and the figures of each draw until the last one asked for is held by
// every client or the wait for it runs out.

#include "bench/server/burst/process_usage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace burst {

struct BurstOptions {
    std::string target;       // the app-init address: one server, or the front of a cluster
    std::string deployPath;   // the operator's settings the clients use
    size_t clients = 1000;    // each from its own loopback address
    int draws = 3;            // draws to follow after the one held at the start
    std::string admittedFrom; // a latest-issue address whose change marks admission; default newphase
    std::string firstSource = "127.1.0.1";
    std::vector<WatchedProcess> processes;
    int64_t waitPerDrawSeconds = 60; // after a draw's admission, for every client to hold it
    std::string jsonPath;            // the figures as JSON as well, when given
    uint32_t seed = 1;               // of the clients' draw-clock phases
};

// Prints the figures on standard output; 0 when the run went through (whatever the figures say), 1
// when it could not start.
int runBurst(const BurstOptions& options);

} // namespace burst
