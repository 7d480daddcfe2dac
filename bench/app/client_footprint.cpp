// The memory the client costs over a long day: the client program, run as the user runs it, against
// lottery-server on a loopback address of its own drawing every few seconds. Once a minute it prints the
// proportional set size of the client and of every process it started (the web engine's renderer and
// helpers), the CPU time they have used, how often the web panel asked for news, and the machine's load.
// It prints figures; it never fails on size or time.
//
//   client-footprint [MINUTES] [INTERVAL] [CLIENT]
//
// Default: 30 minutes, a draw every 3 s, the client program of this build; CLIENT names another build's
// client program, to compare two builds against the same server.
//
// The client runs on the platform QT_QPA_PLATFORM names, else on the desktop's display, else offscreen.
// On the offscreen platform the client loads no windowing system's drawing: the desktop's figures are
// the ones users see (bench/app/client_figures.sh runs it under Xvfb when there is no display).
#include "bench/app/process_tree.h"
#include "tests/support/child_process.h"
#include "tests/support/server_control.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 120s;
constexpr double kKbPerMb = 1024.0;
// Other programs of the web engine running beside the client (tests, other clients) share its pages and
// lower its figures while they run: the benchmark counts them.
constexpr const char* kWebEngineLibrary = "libQt6WebEngineCore.so";

struct Sample {
    long totalKb = 0;
    long clientKb = 0;
    long rendererKb = 0;
    long helpersKb = 0;
    long anonKb = 0;
    long fileKb = 0;
    long distinctKb = -1;
    double cpuSeconds = 0;
    int processes = 0;
};

Sample sampleOf(const std::vector<bench::ProcessFigures>& tree) {
    Sample sample;
    for (const auto& process : tree) {
        sample.totalKb += process.pssKb;
        sample.anonKb += process.pssAnonKb;
        sample.fileKb += process.pssFileKb;
        sample.cpuSeconds += process.cpuSeconds;
        (process.kind == "client"     ? sample.clientKb
         : process.kind == "renderer" ? sample.rendererKb
                                      : sample.helpersKb) += process.pssKb;
    }
    sample.processes = static_cast<int>(tree.size());
    sample.distinctKb = bench::distinctResidentKb(tree).value_or(-1);
    return sample;
}

void printTree(const char* when, const std::vector<bench::ProcessFigures>& tree) {
    std::printf("processes %s:\n", when);
    for (const auto& process : tree) {
        std::printf("  %7d  %-40s %8.1f MB (anon %.1f, file %.1f)\n", process.pid, process.kind.c_str(),
                    process.pssKb / kKbPerMb, process.pssAnonKb / kKbPerMb, process.pssFileKb / kKbPerMb);
    }
}

void printHeading(const std::string& interval, int minutes, const std::string& platform) {
    std::printf("a draw every %s s for %d minutes on the %s platform; PSS in MB, CPU in seconds since the "
                "client started, load: the machine's over the last minute, sharers: other processes of "
                "the web engine on the machine (they share its pages, which lowers the PSS figures while "
                "they run), distinct: the pages the client's processes map, each counted once (sharers do "
                "not change it)\n",
                interval.c_str(), minutes, platform.c_str());
    std::printf("minute  load  sharers  polls  total  client  renderer  helpers  anon   file   distinct  "
                "procs  CPU s  CPU %%\n");
}

void printRow(int minute, const Sample& now, const Sample& previous, int sharers, int polls) {
    const double cpuShare = minute == 0 ? 0 : 100.0 * (now.cpuSeconds - previous.cpuSeconds) / 60.0;
    std::printf("%6d  %4.1f  %7d  %5d  %5.1f  %6.1f  %8.1f  %7.1f  %5.1f  %5.1f  %8.1f  %5d  %5.1f  %5.2f\n",
                minute, bench::loadAverage(), sharers, polls, now.totalKb / kKbPerMb, now.clientKb / kKbPerMb,
                now.rendererKb / kKbPerMb, now.helpersKb / kKbPerMb, now.anonKb / kKbPerMb,
                now.fileKb / kKbPerMb, now.distinctKb / kKbPerMb, now.processes, now.cpuSeconds, cpuShare);
    std::fflush(stdout);
}

void printGrowth(const char* since, const Sample& from, const Sample& to) {
    std::printf("growth since %s: %+.1f MB (client %+.1f, renderer %+.1f, helpers %+.1f; anon %+.1f, "
                "distinct %+.1f)\n",
                since, (to.totalKb - from.totalKb) / kKbPerMb, (to.clientKb - from.clientKb) / kKbPerMb,
                (to.rendererKb - from.rendererKb) / kKbPerMb, (to.helpersKb - from.helpersKb) / kKbPerMb,
                (to.anonKb - from.anonKb) / kKbPerMb, (to.distinctKb - from.distinctKb) / kKbPerMb);
}

// Until the panel has asked the server for news once: the window is up and its page runs.
bool waitForPanel(testsupport::ChildProcess& client, const testsupport::ServerProcess& server) {
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < limit) {
        if (client.ended()) {
            return false;
        }
        if (testsupport::requestCount(server, "/panel.json") > 0) {
            return true;
        }
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 30;
    const std::string interval = argc > 2 ? argv[2] : "3";
    const std::string clientProgram = argc > 3 ? argv[3] : SSC_CLIENT_PROGRAM;

    // The client finds the server first at its primary endpoint; the interval given last wins.
    testsupport::ServerProcess server(testsupport::primaryServer({"--interval", interval}));

    testsupport::TempDir directory;
    const std::string transcript = directory.file("messages.txt");
    std::vector<std::string> environment = {"SSC_DEPLOY=" + server.deployPath(),
                                            "SSC_DIALOG_TRANSCRIPT=" + transcript};
    const bool onDisplay = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && !onDisplay) {
        environment.emplace_back("QT_QPA_PLATFORM=offscreen");
    }
    testsupport::ChildProcess client(clientProgram, {}, environment, directory.path().string());
    if (!client.started() || !waitForPanel(client, server)) {
        std::fprintf(stderr, "the client did not come up: %s\n", testsupport::readFile(transcript).c_str());
        return 1;
    }

    const char* chosenPlatform = std::getenv("QT_QPA_PLATFORM");
    printHeading(interval, minutes,
                 chosenPlatform != nullptr ? chosenPlatform
                 : onDisplay               ? "desktop's"
                                           : "offscreen");
    // Minute 0 is the page's first poll; by minute 1 the page has settled (its script and data warm).
    std::vector<Sample> samples;
    int previousPolls = 0;
    for (int minute = 0; minute <= minutes; ++minute) {
        const auto tree = bench::processTree(client.pid());
        samples.push_back(sampleOf(tree));
        const int polls = testsupport::requestCount(server, "/panel.json");
        if (minute == 0) {
            printTree("at the start", tree);
        }
        printRow(minute, samples.back(), samples[minute == 0 ? 0 : minute - 1],
                 bench::processesSharing(kWebEngineLibrary, tree), polls - previousPolls);
        previousPolls = polls;
        if (minute == minutes) {
            printTree("at the end", tree);
            break;
        }
        std::this_thread::sleep_for(60s);
        if (client.ended()) {
            std::fprintf(stderr, "the client ended: %s\n", testsupport::readFile(transcript).c_str());
            return 1;
        }
    }
    printGrowth("minute 0", samples.front(), samples.back());
    if (samples.size() > 2) {
        printGrowth("minute 1", samples[1], samples.back());
    }
    client.stop(10s);
    return 0;
}
