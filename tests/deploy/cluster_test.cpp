// The cluster's front as deploy/cluster writes it: a configuration HAProxy accepts as it stands, one
// that keeps serving when every replica is late at once, and one address's cap on connections, for
// IPv4 and IPv6 clients alike.

#include "clock/clock.h"
#include "tests/server/support/protocol_client.h"
#include "tests/server/support/scrape.h"
#include "tests/support/child_process.h"
#include "tests/support/deploy_file.h"
#include "tests/support/paths.h"
#include "tests/support/server_control.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"
#include "text/files.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The front's configuration for these arguments, written by the script into the directory.
std::string writtenConfiguration(const testsupport::TempDir& directory,
                                 const std::vector<std::string>& arguments) {
    const testsupport::ChildOutput written{directory.file("haproxy.cfg"), directory.file("write-errors")};
    testsupport::ChildProcess writer(testsupport::sourcePath("deploy/cluster/write-haproxy-cfg.sh"),
                                     arguments, {}, directory.path().string(), written);
    EXPECT_EQ(writer.waitFor(10s), 0) << testsupport::readFile(written.errPath);
    return written.outPath;
}

// A TCP connection to ADDRESS:port (IPv4 or IPv6 text) from that same address; -1 when it cannot be
// made. The caller closes it.
int connectTo(const std::string& address, int port) {
    sockaddr_in6 v6{};
    sockaddr_in v4{};
    sockaddr* target = nullptr;
    socklen_t size = 0;
    if (inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<uint16_t>(port));
        target = reinterpret_cast<sockaddr*>(&v6);
        size = sizeof v6;
    } else if (inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<uint16_t>(port));
        target = reinterpret_cast<sockaddr*>(&v4);
        size = sizeof v4;
    } else {
        return -1;
    }
    const int socket = ::socket(target->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket >= 0 && ::connect(socket, target, size) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// Whether this machine has the address to listen on (a container may run without IPv6).
bool canListenOn(const std::string& address) {
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    if (inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) != 1) {
        return true;
    }
    const int probe = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&v6), sizeof v6) == 0;
    if (probe >= 0) {
        ::close(probe);
    }
    return bound;
}

// Sends a latest-issue request on the connection and reads the answer's status line: 200 when it was
// served, 0 when the front closed the connection instead.
int servedStatus(int socket) {
    const std::string request = "GET /newphase HTTP/1.1\r\nHost: front\r\n\r\n";
    timeval timeout{20, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (send(socket, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        return 0;
    }
    std::string received;
    char buffer[4096];
    ssize_t count = 0;
    while (received.find("\r\n") == std::string::npos &&
           (count = recv(socket, buffer, sizeof buffer, 0)) > 0) {
        received.append(buffer, static_cast<size_t>(count));
    }
    return received.starts_with("HTTP/1.1 ") && received.size() >= 12 ? std::stoi(received.substr(9, 3)) : 0;
}

TEST(ClusterFront, HaproxyAcceptsTheConfigurationWrittenWithoutWarnings) {
    testsupport::TempDir directory;
    const std::string configuration = writtenConfiguration(
        directory, {"--maxconn", "9000", "--source", "127.0.0.2", "127.0.0.1:19500,[::1]:19500",
                    "127.0.0.1:19502", "127.0.0.1:19503", "127.0.0.1:19504"});

    const testsupport::ChildOutput checked{directory.file("out"), directory.file("err")};
    testsupport::ChildProcess haproxy("/usr/sbin/haproxy", {"-c", "-f", configuration}, {},
                                      directory.path().string(), checked);
    ASSERT_EQ(haproxy.waitFor(30s), 0) << testsupport::readFile(checked.errPath);
    const std::string said = testsupport::readFile(checked.outPath) + testsupport::readFile(checked.errPath);
    EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
    const std::string written = testsupport::readFile(configuration);
    EXPECT_NE(written.find("bind 127.0.0.1:19500,[::1]:19500\n"), std::string::npos) << written;
    EXPECT_NE(written.find("server replica-3 127.0.0.1:19504 check"), std::string::npos) << written;
}

TEST(ClusterFront, TheScriptRefusesWhatIsNotAnAddressList) {
    for (const std::string front : {"127.0.0.1:19500,", ",127.0.0.1:19500", "127.0.0.1:19500,,[::1]:19500",
                                    "127.0.0.1:19500 ssl", "127.0.0.1"}) {
        SCOPED_TRACE(front);
        testsupport::TempDir directory;
        const testsupport::ChildOutput written{directory.file("haproxy.cfg"), directory.file("write-errors")};
        testsupport::ChildProcess writer(testsupport::sourcePath("deploy/cluster/write-haproxy-cfg.sh"),
                                         {front, "127.0.0.1:19502"}, {}, directory.path().string(), written);
        EXPECT_EQ(writer.waitFor(10s), 2);
        EXPECT_EQ(testsupport::readFile(written.outPath), "");
    }
}

// All replicas relay one upstream, so when it stops they are late together and all fail their health
// check: the front then still sends clients to them, to be answered with what they hold.
TEST(ClusterFront, WhenEveryReplicaIsLateTheFrontStillServes) {
    const std::string timetable = testsupport::oneDrawAMinuteAround(clocks::systemClock().unixSeconds());
    std::vector<std::unique_ptr<testsupport::ServerProcess>> replicas;
    std::vector<std::string> arguments = {"--maxconn", "1000"};
    const int frontPort = servertest::freeLoopbackPort();
    arguments.push_back("127.0.0.1:" + std::to_string(frontPort));
    for (int i = 0; i < 2; ++i) {
        testsupport::ServerOptions options{{"--source", "http://127.0.0.1:1/feed.json", "--late-after", "1"}};
        options.lotteryTimetable = timetable;
        replicas.push_back(std::make_unique<testsupport::ServerProcess>(options));
        arguments.push_back("127.0.0.1:" + std::to_string(replicas.back()->port()));
    }
    testsupport::TempDir directory;
    const std::string configuration = writtenConfiguration(directory, arguments);

    const testsupport::ChildOutput said{directory.file("out"), directory.file("err")};
    testsupport::ChildProcess front("/usr/sbin/haproxy", {"-db", "-f", configuration}, {},
                                    directory.path().string(), said);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return testsupport::readFile(said.errPath).find("'replicas' has no server available") !=
                   std::string::npos;
        },
        30s))
        << testsupport::readFile(said.errPath);
    EXPECT_EQ(servertest::getRaw(frontPort, "/newphase").status, 200);
    EXPECT_EQ(servertest::getRaw(frontPort, "/healthz").status, 503) << "answered by a late replica";
}

// One address holds at most 128 connections at the front, as at a replica reached directly: the
// others are closed as they come. IPv6 clients are counted as IPv4 ones are.
class FrontCap : public testing::TestWithParam<std::string> {};

TEST_P(FrontCap, OneAddressHoldsAtMost128Connections) {
    const std::string client = GetParam();
    if (!canListenOn(client)) {
        GTEST_SKIP() << "this machine has no " << client
                     << " (IPv6 is off): that family cannot be checked here";
    }
    // The replica believes the front's X-Forwarded-For, so that it serves every connection the front
    // lets through.
    testsupport::ServerOptions options = testsupport::quietServer();
    options.trustedProxies = "127.0.0.2";
    const testsupport::ServerProcess replica(options);
    const int frontPort = servertest::freeLoopbackPort();
    const std::string port = std::to_string(frontPort);
    const std::string listen = "127.0.0.1:" + port + (canListenOn("::1") ? ",[::1]:" + port : "");
    testsupport::TempDir directory;
    const std::string configuration =
        writtenConfiguration(directory, {"--maxconn", "2000", "--source", "127.0.0.2", listen,
                                         "127.0.0.1:" + std::to_string(replica.port())});
    const testsupport::ChildOutput said{directory.file("out"), directory.file("err")};
    testsupport::ChildProcess front("/usr/sbin/haproxy", {"-db", "-f", configuration}, {},
                                    directory.path().string(), said);
    const auto answering = [&] { return servertest::getRaw(frontPort, "/newphase").status == 200; };
    testsupport::waitUntil([&] { return answering() || front.ended(); });
    ASSERT_TRUE(answering()) << testsupport::readFile(said.errPath);

    // A connection the front refuses may already be reset when connect() returns; it is not served
    // either way.
    constexpr int kConnections = 300;
    std::vector<text::FileDescriptor> connections;
    for (int i = 0; i < kConnections; ++i) {
        connections.emplace_back(connectTo(client, frontPort));
    }
    int served = 0;
    for (const auto& connection : connections) {
        served += connection.isOpen() && servedStatus(connection.get()) == 200 ? 1 : 0;
    }
    EXPECT_EQ(served, 128);
}

INSTANTIATE_TEST_SUITE_P(EitherFamily, FrontCap, testing::Values("127.0.0.1", "::1"),
                         [](const testing::TestParamInfo<std::string>& test) {
                             return test.param == "::1" ? std::string("IPv6") : std::string("IPv4");
                         });

} // namespace
