/*
 * Runs one lottery-server for a test on files in its own temporary directory. The constructor
 * writes deploy.ini once and starts the server; start() then polls the captured standard output
 * for the line that announces the port. Settings, database and the announced port outlive the
 * process, which is what lets restart() bring back the same server after stop().
 */
#include "tests/support/server_process.h"

#include "tests/support/deploy_file.h"
#include "tests/support/paths.h"
#include "tests/support/wait.h"

#include <charconv>
#include <optional>
#include <stdexcept>

namespace testsupport {
namespace {

constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr auto kStopLimit = std::chrono::seconds(5);

// The port in the server's start line ("lottery-server 已启动：http://HOST:PORT（…）"), once the whole
// line is there.
std::optional<int> announcedPort(const std::string& output) {
    const std::string marker = "已启动：";
    const size_t start = output.find(marker);
    // When the marker is missing, start is npos and this search finds nothing either. Waiting for
    // the line's end keeps a half-written port such as 193 of 19300 from being taken.
    const size_t end = output.find('\n', start);
    if (start == std::string::npos || end == std::string::npos) {
        return std::nullopt;
    }
    const std::string line = output.substr(start, end - start);
    const std::string url = line.substr(0, line.find("（"));
    const size_t colon = url.rfind(':');
    int port = 0;
    if (colon == std::string::npos ||
        std::from_chars(url.data() + colon + 1, url.data() + url.size(), port).ec != std::errc()) {
        return std::nullopt;
    }
    return port;
}

} // namespace

ServerProcess::ServerProcess(ServerOptions options)
    : options_(std::move(options)), deployPath_(directory_.file("deploy.ini")),
      databasePath_(directory_.file("lottery.db")) {
    // The secrets are drawn here and not in start(), so they stay the same across restarts.
    net::DeploySettings deploy = randomDeploySettings();
    deploy.initHost = options_.initHost;
    if (!options_.lotteryName.empty()) {
        deploy.lotteryName = options_.lotteryName;
    }
    if (!options_.lotteryTimetable.empty()) {
        deploy.lotteryTimetable = options_.lotteryTimetable;
    }
    deploy.publicBaseUrl = options_.publicBaseUrl;
    deploy.trustedProxies = options_.trustedProxies;
    writeDeployFile(deployPath_, deploy);
    start(options_.port);
}

ServerProcess::~ServerProcess() {
    stop();
}

std::string ServerProcess::baseUrl() const {
    return "http://" + options_.host + ":" + std::to_string(port_);
}

net::DeploySettings ServerProcess::deploy() const {
    return net::loadDeploySettings(deployPath_).settings;
}

std::string ServerProcess::errorOutput() const {
    return readFile(directory_.file("server-errors.txt"));
}

void ServerProcess::restart() {
    stop();
    // This passes the announced port, not options_.port, which may be 0 and would let the system
    // pick another one.
    start(port_);
}

void ServerProcess::restart(std::vector<std::string> extraArgs) {
    options_.extraArgs = std::move(extraArgs);
    restart();
}

void ServerProcess::start(int port) {
    const std::string listen = options_.host + ":" + std::to_string(port);
    std::vector<std::string> arguments = {"--listen", listen, "--deploy", deployPath_, "--db", databasePath_};
    arguments.insert(arguments.end(), options_.extraArgs.begin(), options_.extraArgs.end());
    const ChildOutput output{directory_.file("server-output.txt"), directory_.file("server-errors.txt")};
    // Starting the child empties both output files, so after a restart the wait below cannot take
    // the previous run's start line for the new one. It also means errorOutput() covers the
    // current run only.
    process_ = std::make_unique<ChildProcess>(programPath("lottery-server"), arguments, options_.environment,
                                              directory_.path().string(), output);

    // The start line comes once the server listens; a server that cannot start ends instead.
    std::optional<int> announced;
    waitUntil(
        [&] {
            announced = announcedPort(readFile(output.outPath));
            // A server that ends early stops the wait at once instead of using up the limit.
            return announced || process_->ended();
        },
        kStartLimit);
    if (!announced) {
        stop();
        throw std::runtime_error("lottery-server did not start on " + listen + ": " +
                                 readFile(output.errPath));
    }
    port_ = *announced;
}

// May be called repeatedly: the reset leaves nothing to stop, so the destructor has no work after
// a test's own stop(). port_ is kept for restart().
void ServerProcess::stop() {
    if (process_) {
        process_->stop(kStopLimit);
        process_.reset();
    }
}

} // namespace testsupport
