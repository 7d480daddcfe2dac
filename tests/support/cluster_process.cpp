/*
 * Runs a whole cluster for a test through run-local.sh and follows it by reading the script's
 * captured output. The constructor picks a run of ports, starts the script and polls its output
 * file until the last part listed is the front. The front is then taken off the list, so the
 * primary is expected at index 0 and replica i at index i. restartPrimary starts a server
 * directly, outside the script, so from then on there are two child processes to stop.
 */
#include "tests/support/cluster_process.h"

#include "net/http_transport.h"
#include "tests/support/paths.h"
#include "tests/support/wait.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {
namespace {

constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kStopLimit = std::chrono::seconds(10);

// A port counts as free when a TCP socket can be bound to it on 127.0.0.1. The probe is closed
// before returning, so that the server can bind the port itself.
bool portIsFree(int port) {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    const bool free = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return free;
}

// A run of `count` free ports (the front, the primary, then the replicas).
int freePorts(int count) {
    std::mt19937 pick(std::random_device{}());
    // This draws the first port of the run only: with three replicas count is 5, so a pick of
    // 29000 probes 29000 to 29004.
    std::uniform_int_distribution<int> first(20000, 29000);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = first(pick);
        bool free = true;
        // One taken port rejects the whole run, and the next attempt starts from a new random
        // port.
        for (int i = 0; i < count && free; ++i) {
            free = portIsFree(port + i);
        }
        if (free) {
            return port;
        }
    }
    throw std::runtime_error("no run of free loopback ports for the cluster");
}

// "NAME URL pid PID" lines, as run-local.sh prints them.
std::vector<ClusterPart> partsIn(const std::string& output) {
    std::vector<ClusterPart> parts;
    std::istringstream lines(output);
    std::string name;
    std::string url;
    std::string pidWord;
    pid_t pid = 0;
    while (lines >> name >> url) {
        // A deploy line is read as two words only; reading a pid for it would swallow the start of
        // the next line.
        if (name == "deploy") {
            continue;
        }
        lines >> pidWord >> pid;
        parts.push_back(ClusterPart{name, url, std::stoi(url.substr(url.rfind(':') + 1)), pid});
    }
    return parts;
}

} // namespace

ClusterProcess::ClusterProcess(ClusterOptions options)
    : options_(std::move(options)), deployPath_(state_.file("deploy.ini")) {
    if (!options_.deployText.empty()) {
        writeFile(deployPath_, options_.deployText);
    }
    const int port = freePorts(options_.replicas + 2);
    const ChildOutput output{state_.file("run-local.out"), state_.file("run-local.err")};
    // The script keeps its state under state_, where restartPrimary later finds the servers'
    // deploy file and the primary's database.
    script_ = std::make_unique<ChildProcess>(
        sourcePath("deploy/cluster/run-local.sh"),
        std::vector<std::string>{"--replicas", std::to_string(options_.replicas), "--port",
                                 std::to_string(port), "--deploy", deployPath_},
        std::vector<std::string>{
            "LOTTERY_SERVER=" + programPath("lottery-server"), "CLUSTER_STATE=" + state_.file("state"),
            "PRIMARY_ARGS=" + options_.primaryArgs, "REPLICA_ARGS=" + options_.replicaArgs},
        state_.path().string(), output);
    std::vector<ClusterPart> parts;
    waitUntil(
        [&] {
            // The whole file is parsed afresh on each look, so parts never holds an entry twice.
            parts = partsIn(readFile(output.outPath));
            return (!parts.empty() && parts.back().name == "front") || script_->ended();
        },
        kStartLimit);
    // The wait also ends when the script does, so the parts decide whether the start worked. The
    // destructor does not run after a throw from here, hence the explicit stop, which asks with
    // SIGTERM before it kills.
    if (parts.empty() || parts.back().name != "front") {
        script_->stop(kStopLimit);
        throw std::runtime_error("the cluster did not start: " + readFile(output.outPath) +
                                 readFile(output.errPath));
    }
    frontUrl_ = parts.back().baseUrl;
    parts.pop_back();
    parts_ = std::move(parts);
}

ClusterProcess::~ClusterProcess() {
    // The script did not start this server, so it has to be stopped separately.
    if (restartedPrimary_) {
        restartedPrimary_->stop(kStopLimit);
    }
    script_->stop(kStopLimit);
}

void ClusterProcess::kill(const ClusterPart& part) {
    ::kill(part.pid, SIGKILL);
}

// The old primary must be gone before this call: nothing here stops it, and the new one listens on
// the same port.
void ClusterProcess::restartPrimary() {
    // The servers run on the script's copy of deploy.ini, which names the front.
    std::vector<std::string> arguments = {"--listen", "127.0.0.1:" + std::to_string(primary().port),
                                          "--deploy", state_.file("state/servers-deploy.ini"),
                                          "--db",     state_.file("state/primary.db")};
    std::istringstream more(options_.primaryArgs);
    // Options are split at white space, so "--interval 86400" becomes two arguments and no single
    // argument can contain a space.
    for (std::string word; more >> word;) {
        arguments.push_back(word);
    }
    restartedPrimary_ = std::make_unique<ChildProcess>(
        programPath("lottery-server"), arguments, std::vector<std::string>{}, state_.path().string(),
        ChildOutput{state_.file("primary-again.out"), state_.file("primary-again.err")});
    if (!waitUntil([&] { return !net::plainGet(primary().baseUrl + "/newphase").empty(); }, kStartLimit)) {
        throw std::runtime_error("the primary did not start again: " +
                                 readFile(state_.file("primary-again.err")));
    }
    // From here on kill(primary()) reaches the new process; until then the entry holds the old
    // pid.
    parts_.front().pid = restartedPrimary_->pid();
}

} // namespace testsupport
