#include "tests/support/server_process.h"

#include "tests/support/paths.h"

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <random>
#include <signal.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {
namespace {

constexpr auto kStartLimit = std::chrono::seconds(20);
constexpr auto kStopLimit = std::chrono::seconds(5);
constexpr auto kPollPeriod = std::chrono::milliseconds(20);
constexpr int kPortAttempts = 5;

std::string randomText(size_t length, const std::string& alphabet) {
    std::random_device source;
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += alphabet[pick(source)];
    }
    return text;
}

std::string freshDeployFile(const std::string& initHost) {
    std::random_device source;
    std::uniform_int_distribution<long long> factor(1'000, 99'999'999);
    return "[deploy]\n"
           "initHost=" +
           initHost +
           "\n"
           "fixedKey=" +
           randomText(15, "0123456789abcdefghijklmnopqrstuvwxyz") +
           "\n"
           "answerFactor=" +
           std::to_string(factor(source)) +
           "\n"
           "accessToken=" +
           randomText(24, "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") +
           "\n"
           "lotteryUtcOffset=480\n";
}

sockaddr_in loopbackAddress(const std::string& host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        throw std::runtime_error("not an IPv4 address: " + host);
    }
    return address;
}

// A port nobody listens on right now; the server may still lose it to someone else, then we retry.
int unusedPort(const std::string& host) {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopbackAddress(host, 0);
    socklen_t length = sizeof address;
    int port = 0;
    if (probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (probe >= 0) {
        close(probe);
    }
    return port;
}

bool accepts(const std::string& host, int port) {
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopbackAddress(host, port);
    const bool connected =
        client >= 0 && connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (client >= 0) {
        close(client);
    }
    return connected;
}

} // namespace

ServerProcess::ServerProcess(ServerOptions options)
    : options_(std::move(options)), deployPath_(directory_.file("deploy.ini")),
      databasePath_(directory_.file("lottery.db")) {
    writeFile(deployPath_, freshDeployFile(options_.initHost));
    port_ = options_.port;
    start(options_.port == 0);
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

void ServerProcess::restart() {
    stop();
    start(false);
}

void ServerProcess::start(bool choosePort) {
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        if (choosePort) {
            port_ = unusedPort(options_.host);
        }
        if (spawn() && waitUntilAccepting()) {
            return;
        }
        stop();
        if (!choosePort) {
            break;
        }
    }
    throw std::runtime_error("lottery-server did not start on port " + std::to_string(port_));
}

bool ServerProcess::spawn() {
    std::vector<std::string> arguments = {programPath("lottery-server"),
                                          "--listen",
                                          options_.host + ":" + std::to_string(port_),
                                          "--deploy",
                                          deployPath_,
                                          "--db",
                                          databasePath_};
    arguments.insert(arguments.end(), options_.extraArgs.begin(), options_.extraArgs.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const std::string workingDirectory = directory_.path().string();
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);

    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
        }
        if (chdir(workingDirectory.c_str()) != 0) {
            _exit(127);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (quiet >= 0) {
        close(quiet);
    }
    return pid_ > 0;
}

bool ServerProcess::waitUntilAccepting() {
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1; // it ended: bad arguments, or the port was taken
            return false;
        }
        if (accepts(options_.host, port_)) {
            return true;
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
    return false;
}

void ServerProcess::stop() {
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopLimit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
    pid_ = -1;
}

} // namespace testsupport
