// What the figures and front tests share: a port for a listener the server cannot announce (--metrics-listen,
// a front), one series read from a scrape, and promtool's check of a whole scrape.
#pragma once

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace servertest {

// A loopback port free a moment ago.
inline int freeLoopbackPort() {
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    socklen_t length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

// The value of one series in the exposition; -1 when it is not there.
inline double seriesValue(const std::string& exposition, const std::string& series) {
    const size_t at = exposition.find("\n" + series + " ");
    return at == std::string::npos ? -1 : std::stod(exposition.substr(at + series.size() + 2));
}

// What `promtool check metrics` says of an exposition it refuses; empty when it accepts it.
inline std::string promtoolComplaint(const std::string& exposition) {
    testsupport::TempDir directory;
    testsupport::writeFile(directory.file("metrics.txt"), exposition);
    const testsupport::ChildOutput output{directory.file("out"), directory.file("err")};
    // promtool reads the exposition from its standard input.
    testsupport::ChildProcess promtool("/bin/sh", {"-c", "promtool check metrics < metrics.txt"}, {},
                                       directory.path().string(), output);
    if (promtool.waitFor(std::chrono::seconds(30)) == 0) {
        return {};
    }
    return "promtool refused it: " + testsupport::readFile(output.outPath) +
           testsupport::readFile(output.errPath);
}

} // namespace servertest
