#pragma once
// A lottery-server of our own for a test: started on a loopback port the system picks (the server
// announces it) with a database in a temporary directory and a fresh deploy.ini (random fixed key,
// answer factor and access token), and stopped at the end. Tests that use it talk to the real program
// over loopback.

#include "net/deploy.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct ServerOptions {
    std::vector<std::string> extraArgs; // e.g. {"--interval", "3"} or {"--fault", "cut"}
    // Any address of 127.0.0.0/8 reaches this machine: a client's fixed ports (19300 for the primary
    // endpoint) can be served on an address of the test's own.
    std::string host = "127.0.0.1";
    int port = 0;                 // 0: one the system picks
    std::string initHost;         // written into deploy.ini: a client that reads it finds this server first
    std::string lotteryTimetable; // written into deploy.ini when not empty; else the standard one
    std::string lotteryName;      // written into deploy.ini when not empty; else the standard one
    std::string publicBaseUrl;    // written into deploy.ini as they stand
    std::string trustedProxies;
    std::vector<std::string> environment; // NAME=value entries on top of the test's own
};

class ServerProcess {
public:
    // Starts the server and waits (bounded) until it announces its address; throws std::runtime_error,
    // with what the server wrote on standard error, when it does not come up.
    explicit ServerProcess(ServerOptions options = {});
    ~ServerProcess(); // stops it (SIGTERM, then SIGKILL after a bound)
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const; // "http://HOST:PORT"
    const std::string& deployPath() const { return deployPath_; }
    net::DeploySettings deploy() const;
    // Stops the server and starts it again on the same port with the same database.
    void restart();
    // The same with these in place of the extra arguments it ran with (a fault taken away, say).
    void restart(std::vector<std::string> extraArgs);
    // Stops the server until a restart(): its port refuses connections meanwhile.
    void stop();

    // Where the server keeps its draws.
    const std::string& databasePath() const { return databasePath_; }
    // What the server has written on standard error so far (its warnings and errors).
    std::string errorOutput() const;

private:
    void start(int port);

    ServerOptions options_;
    TempDir directory_;
    std::string deployPath_;
    std::string databasePath_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

} // namespace testsupport
