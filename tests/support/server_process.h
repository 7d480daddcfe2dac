#pragma once
// A lottery-server of our own for a test: started on a free loopback port with a database in a
// temporary directory and a fresh deploy.ini (random fixed key, answer factor and access token), and
// stopped at the end. Tests that use it talk to the real program over loopback.

#include "net/deploy.h"
#include "tests/support/temp_dir.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

struct ServerOptions {
    std::vector<std::string> extraArgs; // e.g. {"--interval", "3"} or {"--fault", "cut"}
    // Any address of 127.0.0.0/8 reaches this machine: a client's fixed ports (19300 for the primary
    // endpoint) can be served on an address of the test's own.
    std::string host = "127.0.0.1";
    int port = 0;         // 0: a free port
    std::string initHost; // written into deploy.ini: a client that reads it finds this server first
};

class ServerProcess {
public:
    // Starts the server and waits (bounded) until it accepts connections; throws std::runtime_error
    // when it does not come up.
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

    // Where the server keeps its draws.
    const std::string& databasePath() const { return databasePath_; }

private:
    void start(bool choosePort);
    void stop();
    bool spawn();
    bool waitUntilAccepting();

    ServerOptions options_;
    TempDir directory_;
    std::string deployPath_;
    std::string databasePath_;
    int port_ = 0;
    pid_t pid_ = -1;
};

} // namespace testsupport
