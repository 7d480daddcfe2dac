// The memory the client costs over a long day: the client program, run as the user runs it, against
// lottery-server on a loopback address of its own drawing every few seconds, and beside it in the same
// run the bare panel window (panel-window: one web view showing the same page with the engine set up
// the same way, and nothing else), so that what the client costs above the web engine shows. Once a
// minute it prints, for each of the two, the proportional set size of the program and of every process
// it started (the web engine's renderer and helpers), the CPU time they have used, and the machine's
// load; and how often the panels asked for news. It prints figures; it never fails on size or time.
//
//   client-footprint [MINUTES] [INTERVAL] [CLIENT]
//
// Default: 30 minutes, a draw every 3 s, the client program of this build; CLIENT names another build's
// client program, to compare two builds against the same server.
//
// The programs run on the platform QT_QPA_PLATFORM names, else on the desktop's display, else offscreen.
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
    long mainKb = 0;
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
        (process.kind == "main"       ? sample.mainKb
         : process.kind == "renderer" ? sample.rendererKb
                                      : sample.helpersKb) += process.pssKb;
    }
    sample.processes = static_cast<int>(tree.size());
    sample.distinctKb = bench::distinctResidentKb(tree).value_or(-1);
    return sample;
}

void printTree(const char* program, const char* when, const std::vector<bench::ProcessFigures>& tree) {
    std::printf("processes of the %s %s:\n", program, when);
    for (const auto& process : tree) {
        std::printf("  %7d  %-40s %8.1f MB (anon %.1f, file %.1f)\n", process.pid, process.kind.c_str(),
                    process.pssKb / kKbPerMb, process.pssAnonKb / kKbPerMb, process.pssFileKb / kKbPerMb);
    }
}

void printHeading(const std::string& interval, int minutes, const std::string& platform) {
    std::printf("a draw every %s s for %d minutes on the %s platform; PSS in MB, CPU in seconds since the "
                "program started, load: the machine's over the last minute, sharers: other processes of "
                "the web engine on the machine (the other program among them: they share its pages, which "
                "lowers the PSS figures while they run), distinct: the pages the program's processes map, "
                "each counted once (sharers do not change it), polls: both panels' questions that minute\n",
                interval.c_str(), minutes, platform.c_str());
    std::printf("minute  program  load  sharers  polls  total  main    renderer  helpers  anon   file   "
                "distinct  procs  CPU s  CPU %%\n");
}

void printRow(int minute, const char* program, const Sample& now, const Sample& previous, int sharers,
              int polls) {
    const double cpuShare = minute == 0 ? 0 : 100.0 * (now.cpuSeconds - previous.cpuSeconds) / 60.0;
    std::printf("%6d  %-7s  %4.1f  %7d  %5d  %5.1f  %6.1f  %8.1f  %7.1f  %5.1f  %5.1f  %8.1f  %5d  %5.1f  "
                "%5.2f\n",
                minute, program, bench::loadAverage(), sharers, polls, now.totalKb / kKbPerMb,
                now.mainKb / kKbPerMb, now.rendererKb / kKbPerMb, now.helpersKb / kKbPerMb,
                now.anonKb / kKbPerMb, now.fileKb / kKbPerMb, now.distinctKb / kKbPerMb, now.processes,
                now.cpuSeconds, cpuShare);
    std::fflush(stdout);
}

void printGrowth(const char* program, const char* since, int minutes, const Sample& from, const Sample& to) {
    std::printf("%s, growth since %s: %+.1f MB (main %+.1f, renderer %+.1f, helpers %+.1f; anon %+.1f, "
                "distinct %+.1f, %+.2f a minute)\n",
                program, since, (to.totalKb - from.totalKb) / kKbPerMb, (to.mainKb - from.mainKb) / kKbPerMb,
                (to.rendererKb - from.rendererKb) / kKbPerMb, (to.helpersKb - from.helpersKb) / kKbPerMb,
                (to.anonKb - from.anonKb) / kKbPerMb, (to.distinctKb - from.distinctKb) / kKbPerMb,
                minutes > 0 ? (to.distinctKb - from.distinctKb) / kKbPerMb / minutes : 0.0);
}

// One of the two programs measured: its process and a sample each minute.
struct Measured {
    const char* name;
    testsupport::ChildProcess* process;
    std::vector<Sample> samples;
};

// Until the client's panel has asked the server for news once: the window is up and its page runs.
bool waitForClientPanel(testsupport::ChildProcess& client, const testsupport::ServerProcess& server) {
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

// Until the bare window says its page has loaded.
bool waitForWindowPanel(testsupport::ChildProcess& window, const std::string& outputPath) {
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < limit) {
        if (window.ended()) {
            return false;
        }
        if (testsupport::readFile(outputPath).find("loaded") != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

const char* platformName(bool onDisplay) {
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    return chosen != nullptr ? chosen : onDisplay ? "desktop's" : "offscreen";
}

void printSummary(const std::vector<Measured>& measured, int minutes) {
    for (const Measured& m : measured) {
        printGrowth(m.name, "minute 0", minutes, m.samples.front(), m.samples.back());
        if (m.samples.size() > 2) {
            printGrowth(m.name, "minute 1", minutes - 1, m.samples[1], m.samples.back());
        }
    }
    const Sample& client = measured[0].samples.back();
    const Sample& window = measured[1].samples.back();
    if (client.distinctKb > 0 && window.distinctKb > 0) {
        std::printf("distinct at the end: client %.1f MB, bare window %.1f MB (%.2f ×)\n",
                    client.distinctKb / kKbPerMb, window.distinctKb / kKbPerMb,
                    double(client.distinctKb) / double(window.distinctKb));
    }
}

} // namespace

int main(int argc, char** argv) {
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 30;
    if (minutes < 1) {
        std::fprintf(stderr, "client-footprint: MINUTES must be a whole number from 1\n");
        return 2;
    }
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
    if (!client.started() || !waitForClientPanel(client, server)) {
        std::fprintf(stderr, "the client did not come up: %s\n", testsupport::readFile(transcript).c_str());
        return 1;
    }
    const std::string windowOutput = directory.file("panel-window.txt");
    testsupport::ChildProcess window(SSC_PANEL_WINDOW_PROGRAM, {server.baseUrl() + "/panel"}, environment,
                                     directory.path().string(), {windowOutput, ""});
    if (!window.started() || !waitForWindowPanel(window, windowOutput)) {
        std::fprintf(stderr, "the bare panel window did not come up\n");
        return 1;
    }

    printHeading(interval, minutes, platformName(onDisplay));
    // Minute 0 is just after both pages have come up; by minute 1 they have settled (script and data warm).
    std::vector<Measured> measured = {{"client", &client, {}}, {"window", &window, {}}};
    int previousPolls = 0;
    for (int minute = 0; minute <= minutes; ++minute) {
        const int polls = testsupport::requestCount(server, "/panel.json");
        for (Measured& m : measured) {
            const auto tree = bench::processTree(m.process->pid());
            m.samples.push_back(sampleOf(tree));
            if (minute == 0 || minute == minutes) {
                printTree(m.name, minute == 0 ? "at the start" : "at the end", tree);
            }
            printRow(minute, m.name, m.samples.back(), m.samples[minute == 0 ? 0 : minute - 1],
                     bench::processesSharing(kWebEngineLibrary, tree), polls - previousPolls);
        }
        previousPolls = polls;
        if (minute == minutes) {
            break;
        }
        std::this_thread::sleep_for(60s);
        for (Measured& m : measured) {
            if (m.process->ended()) {
                std::fprintf(stderr, "the %s ended: %s\n", m.name, testsupport::readFile(transcript).c_str());
                return 1;
            }
        }
    }
    printSummary(measured, minutes);
    window.stop(10s);
    client.stop(10s);
    return 0;
}
