// The server against hostile clients, each on raw sockets against the real program: requests built to
// cost it memory, time, connections or other clients' keys.

#include "tests/server/support/protocol_client.h"
#include "tests/server/support/scrape.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using servertest::ProtocolClient;
using testsupport::ServerOptions;
using testsupport::ServerProcess;
using namespace std::chrono_literals;

// A TCP connection to the server from a loopback source address, for bytes no client library sends.
class RawConnection {
public:
    RawConnection(int port, const std::string& source, int receiveBufferBytes = 0)
        : socket_(servertest::connectFrom(port, source, receiveBufferBytes)) {}
    ~RawConnection() {
        if (socket_ >= 0) {
            close(socket_);
        }
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return socket_ >= 0; }
    int socket() const { return socket_; }

    // False once the server no longer takes bytes (it closed or reset the connection).
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            pollfd writable{socket_, POLLOUT, 0};
            if (poll(&writable, 1, 5000) != 1 || (writable.revents & (POLLERR | POLLHUP)) != 0) {
                return false;
            }
            const ssize_t count = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count < 0 && errno != EAGAIN) {
                return false;
            }
            bytes.remove_prefix(count > 0 ? static_cast<size_t>(count) : 0);
        }
        return true;
    }

    // What the server sends until it closes the connection, `wait` passes without a byte, or what came
    // is `enough`.
    std::string receive(std::chrono::milliseconds wait, bool (*enough)(const std::string&) = nullptr) {
        std::string received;
        char buffer[16384];
        for (;;) {
            pollfd readable{socket_, POLLIN, 0};
            if (poll(&readable, 1, static_cast<int>(wait.count())) != 1) {
                closed_ = false;
                return received;
            }
            const ssize_t count = recv(socket_, buffer, sizeof buffer, 0);
            if (count <= 0) {
                closed_ = true;
                return received;
            }
            received.append(buffer, static_cast<size_t>(count));
            if (enough != nullptr && enough(received)) {
                closed_ = false;
                return received;
            }
        }
    }
    // Whether the last receive ended because the server closed the connection.
    bool closedByServer() const { return closed_; }

private:
    int socket_ = -1;
    bool closed_ = false;
};

std::string statusLine(const std::string& answer) {
    return answer.substr(0, answer.find("\r\n"));
}

std::string bodyOf(const std::string& answer) {
    const size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

constexpr const char* kRequestStart = "GET /newphase HTTP/1.1\r\nHost: 127.0.0.1\r\n";

class HostileHttp : public testing::Test {
protected:
    static void SetUpTestSuite() {
        directory = new testsupport::TempDir();
        testsupport::writeFile(directory->file("client"), std::string(100'000, 'x'));
        metricsPort = servertest::freeLoopbackPort();
        server = new ServerProcess(ServerOptions{
            {"--interval", "86400", "--release-version", "2.0", "--release-file", directory->file("client"),
             "--test-control", "--metrics-listen", "127.0.0.1:" + std::to_string(metricsPort)}});
    }
    static void TearDownTestSuite() {
        delete server;
        delete directory;
    }
    static std::string get(const std::string& path, const std::string& extraHeaders = "") {
        RawConnection connection(server->port(), "127.0.0.1");
        connection.send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                        extraHeaders + "\r\n");
        return connection.receive(10s);
    }
    static double figure(const std::string& series) {
        return servertest::seriesValue(servertest::getRaw(metricsPort, "/metrics").body, series);
    }
    static double openConnections() { return figure("lottery_http_open_connections"); }
    static double refusals(const std::string& limit) {
        return figure("lottery_refusals_total{limit=\"" + limit + "\"}");
    }

    static testsupport::TempDir* directory;
    static ServerProcess* server;
    static int metricsPort;
};
testsupport::TempDir* HostileHttp::directory = nullptr;
ServerProcess* HostileHttp::server = nullptr;
int HostileHttp::metricsPort = 0;

// The HTTP layer's deadlines set for one test (/control/deadlines), and back to the program's own after.
class Deadlines {
public:
    Deadlines(int port, const std::string& json) : port_(port) {
        EXPECT_EQ(servertest::postRaw(port_, "/control/deadlines", json).status, 200) << json;
    }
    ~Deadlines() {
        servertest::postRaw(port_, "/control/deadlines",
                            R"({"headersMs":10000,"bodyMs":10000,"answerMs":30000})");
    }
    Deadlines(const Deadlines&) = delete;
    Deadlines& operator=(const Deadlines&) = delete;

private:
    int port_;
};

TEST_F(HostileHttp, HeadersBeyondTheirCountOrSizeAreRefusedWith431) {
    std::string manyHeaders;
    for (int i = 0; i < 300; ++i) {
        manyHeaders += "X-Header-" + std::to_string(i) + ": v\r\n";
    }
    const struct {
        const char* name;
        std::string headers;
    } cases[] = {
        {"300 headers", manyHeaders},
        {"one header of 40 KB", "X-Long: " + std::string(40'000, 'a') + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(server->port(), "127.0.0.1");
        connection.send(std::string(kRequestStart) + c.headers + "\r\n");
        EXPECT_EQ(statusLine(connection.receive(10s)), "HTTP/1.1 431 Request Header Fields Too Large");
    }
    EXPECT_EQ(bodyOf(get("/newphase")).size(), 11u);
}

// A proxy in front may read such a body's length otherwise than we do and pass on a second request
// hidden in the first: refused, and the connection closed without reading on.
TEST_F(HostileHttp, ABodyFramedInTwoWaysIsRefusedWith400AndTheConnectionClosed) {
    const std::string body = "DATA=GETRAND?1765000000";
    const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    const struct {
        const char* name;
        std::string headers;
    } cases[] = {
        {"two lengths that differ", length + "Content-Length: 5\r\n"},
        {"a length and chunks", length + "Transfer-Encoding: chunked\r\n"},
        {"chunks spelt with a space before the colon", length + "Transfer-Encoding : chunked\r\n"},
        {"chunks in lower case, after the length", "transfer-encoding: chunked\r\n" + length},
        {"a length spelt with a space before the colon", "Content-Length : 23\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(server->port(), "127.0.0.1");
        connection.send("POST /draw.php HTTP/1.1\r\nHost: 127.0.0.1\r\n" + c.headers + "\r\n" + body);
        const std::string answer = connection.receive(10s);
        EXPECT_EQ(statusLine(answer), "HTTP/1.1 400 Bad Request");
        EXPECT_TRUE(connection.closedByServer());
    }
    RawConnection same(server->port(), "127.0.0.1");
    same.send("POST /draw.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + length + length +
              "\r\n" + body);
    EXPECT_EQ(statusLine(same.receive(10s)), "HTTP/1.1 200 OK") << "the same length twice says one thing";
}

TEST_F(HostileHttp, SixtyMegabytesOfHeadersAreNotReadToTheirEnd) {
    constexpr size_t kTotalBytes = 60 * 1024 * 1024;
    std::string lines;
    for (int i = 0; lines.size() < 64 * 1024; ++i) {
        lines += "X-Filler-" + std::to_string(i) + ": " + std::string(100, 'f') + "\r\n";
    }
    RawConnection connection(server->port(), "127.0.0.1");
    size_t sent = 0;
    bool accepted = connection.send(kRequestStart);
    while (accepted && sent < kTotalBytes) {
        accepted = connection.send(lines);
        sent += lines.size();
    }
    EXPECT_FALSE(accepted) << "the server took every byte";
    EXPECT_LT(sent, kTotalBytes);
    EXPECT_EQ(bodyOf(get("/newphase")).size(), 11u);
}

TEST_F(HostileHttp, MultiRangeRequestsAreAnsweredWhole) {
    std::string ranges = "Range: bytes=0-0";
    for (int i = 1; i < 1000; ++i) {
        ranges += "," + std::to_string(i) + "-" + std::to_string(i);
    }
    ranges += "\r\n";
    for (const std::string path : {"/panel", "/release/client", "/newphase"}) {
        SCOPED_TRACE(path);
        const std::string whole = get(path);
        const std::string asked = get(path, ranges);
        EXPECT_EQ(statusLine(asked), "HTTP/1.1 200 OK");
        EXPECT_EQ(bodyOf(asked), bodyOf(whole));
        EXPECT_FALSE(bodyOf(whole).empty());
    }
}

// Runs a step now and then every period on a thread of its own until it is destroyed, which it does not
// wait for beyond the step under way.
class Dribbler {
public:
    Dribbler(std::chrono::milliseconds every, std::function<void()> step)
        : thread_([this, every, step = std::move(step)] {
              std::unique_lock lock(mutex_);
              while (!stopping_) {
                  step();
                  stopped_.wait_for(lock, every, [this] { return stopping_; });
              }
          }) {}
    ~Dribbler() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
        thread_.join();
    }
    Dribbler(const Dribbler&) = delete;
    Dribbler& operator=(const Dribbler&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::thread thread_;
};

// Dribbles one header line at a time into each connection (one a second unless told), as a client that
// never finishes its request.
class SlowClients {
public:
    SlowClients(int port, const std::vector<std::string>& sources, int perSource,
                std::chrono::milliseconds lineEvery = 1s) {
        for (const auto& source : sources) {
            for (int i = 0; i < perSource; ++i) {
                connections_.push_back(std::make_unique<RawConnection>(port, source));
                connections_.back()->send(kRequestStart);
            }
        }
        dribbler_ = std::make_unique<Dribbler>(lineEvery, [this, line = 0]() mutable {
            for (auto& connection : connections_) {
                connection->send("X-Slow-" + std::to_string(line) + ": 1\r\n");
            }
            ++line;
        });
    }
    RawConnection& first() { return *connections_.front(); }

private:
    std::vector<std::unique_ptr<RawConnection>> connections_;
    std::unique_ptr<Dribbler> dribbler_; // goes first, before the connections it writes to
};

TEST_F(HostileHttp, ANormalRequestIsAnsweredWhileManySlowConnectionsAreOpen) {
    // More slow connections than a server with a thread for each connection would have threads.
    SlowClients slow(server->port(), {"127.0.0.2", "127.0.0.3"}, 75);
    ASSERT_TRUE(testsupport::waitUntil([] { return openConnections() >= 150; }))
        << "the server holds " << openConnections() << " connections";
    const auto answer = servertest::getRaw(server->port(), "/newphase");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body.size(), 11u);
}

TEST_F(HostileHttp, AConnectionStillSendingItsHeadersIsClosedAtTheDeadline) {
    const Deadlines deadlines(server->port(), R"({"headersMs":300})");
    // A line comes several times within the deadline: bytes that keep coming do not hold it off.
    SlowClients slow(server->port(), {"127.0.0.4"}, 1, 50ms);
    // The bound leaves room for a busy machine.
    const auto until = std::chrono::steady_clock::now() + 30s;
    bool closed = false;
    while (!closed && std::chrono::steady_clock::now() < until) {
        slow.first().receive(1s);
        closed = slow.first().closedByServer();
    }
    EXPECT_TRUE(closed);
}

// Whether `answer` holds a whole answer: its headers and as many body bytes as they announce.
bool isWholeAnswer(const std::string& answer) {
    const size_t headersEnd = answer.find("\r\n\r\n");
    const size_t lengthAt = answer.find("Content-Length: ");
    if (headersEnd == std::string::npos || lengthAt == std::string::npos || lengthAt > headersEnd) {
        return false;
    }
    const size_t length = std::stoul(answer.substr(lengthAt + 16));
    return answer.size() >= headersEnd + 4 + length;
}

TEST_F(HostileHttp, ConnectionsFromOneAddressAreCapped) {
    constexpr int kCap = 128;
    // Each held connection is answered once and kept open, so that the server has counted all of them
    // before the next one comes: a connection the kernel took may not yet be one the server took.
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < kCap; ++i) {
        held.push_back(std::make_unique<RawConnection>(server->port(), "127.0.0.5"));
        ASSERT_TRUE(held.back()->connected());
        held.back()->send(std::string(kRequestStart) + "\r\n");
        ASSERT_TRUE(isWholeAnswer(held.back()->receive(10s, isWholeAnswer))) << "held connection " << i;
    }
    RawConnection beyond(server->port(), "127.0.0.5");
    beyond.send(std::string(kRequestStart) + "\r\n");
    // Answered, it would read a 200; refused, it is closed as soon as the server takes it.
    EXPECT_EQ(beyond.receive(10s), "");
    EXPECT_TRUE(beyond.closedByServer()) << "the connection beyond the cap is closed unanswered";
    EXPECT_EQ(bodyOf(get("/newphase")).size(), 11u) << "another address is served";
}

// Each connection sends its request's headers and then its body a byte at a time, as a client that
// holds its connection without ever finishing the request.
class SlowBodies {
public:
    SlowBodies(int port, const std::string& source, int count) {
        for (int i = 0; i < count; ++i) {
            connections_.push_back(std::make_unique<RawConnection>(port, source));
            connections_.back()->send(
                "POST /draw.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\nD");
        }
        dribbler_ = std::make_unique<Dribbler>(200ms, [this] {
            for (auto& connection : connections_) {
                connection->send("A");
            }
        });
    }

private:
    std::vector<std::unique_ptr<RawConnection>> connections_;
    std::unique_ptr<Dribbler> dribbler_; // goes first, before the connections it writes to
};

// Slow bodies hold an address's share of connections like any others, and only until their deadline.
TEST_F(HostileHttp, BodiesThatDoNotArriveAreClosedAtTheirDeadlineAndFreeTheAddressesShare) {
    constexpr int kCap = 128;
    const Deadlines deadlines(server->port(), R"({"bodyMs":500})");
    const double refusedBefore = std::max(0.0, refusals("body_deadline"));
    SlowBodies slow(server->port(), "127.0.0.6", kCap);
    ASSERT_TRUE(testsupport::waitUntil([] { return openConnections() >= kCap; }, 10s));
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return refusals("body_deadline") >= refusedBefore + kCap; }, 15s))
        << "refused at their deadline: " << refusals("body_deadline") - refusedBefore;
    RawConnection after(server->port(), "127.0.0.6");
    after.send(std::string(kRequestStart) + "Connection: close\r\n\r\n");
    EXPECT_EQ(bodyOf(after.receive(10s)).size(), 11u) << "the address is served again";
}

// A client that reads 100 bytes at a time: an answer it does not take in time is not held for it, and
// what it has not taken is dropped.
TEST_F(HostileHttp, AnAnswerTheClientDoesNotTakeIsClosedAtItsDeadline) {
    const Deadlines deadlines(server->port(), R"({"answerMs":300})");
    for (const std::string path : {"/release/client", "/feed.json?rows=2000"}) {
        SCOPED_TRACE(path);
        const size_t wholeBytes = get(path).size();
        const double refusedBefore = std::max(0.0, refusals("answer_deadline"));
        RawConnection reader(server->port(), "127.0.0.7", 2048);
        reader.send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        std::atomic<bool> stopping{false};
        std::atomic<bool> ended{false};
        std::atomic<bool> quickly{false};
        std::atomic<size_t> taken{0};
        std::thread taking([&] {
            char buffer[100];
            while (!stopping && !ended) {
                const ssize_t count = recv(reader.socket(), buffer, sizeof buffer, MSG_DONTWAIT);
                ended = count == 0 || (count < 0 && errno != EAGAIN);
                taken += count > 0 ? static_cast<size_t>(count) : 0;
                std::this_thread::sleep_for(quickly ? 1ms : 200ms);
            }
        });
        EXPECT_TRUE(testsupport::waitUntil([&] { return refusals("answer_deadline") > refusedBefore; }, 15s));
        quickly = true; // whatever is still on its way is read at once
        EXPECT_TRUE(testsupport::waitUntil([&] { return ended.load(); }, 10s)) << "took " << taken;
        EXPECT_LT(taken, wholeBytes) << "the rest of the answer was sent on";
        stopping = true;
        taking.join();
    }
}

// --- the protocol's limits --------------------------------------------------------------------------

class HostileProtocol : public testing::Test {
protected:
    static void SetUpTestSuite() { server = new ServerProcess(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static ServerProcess* server;
};
ServerProcess* HostileProtocol::server = nullptr;

int errcodeOf(const std::string& answer) {
    const auto json = nlohmann::json::parse(answer, nullptr, false);
    return json.is_object() ? json.value("errcode", -1) : -1;
}

TEST_F(HostileProtocol, KeyRequestsFromOneAddressNeverPushOutAnothersKey) {
    ProtocolClient rpc(server->port(), server->deploy());
    const std::string token = server->deploy().accessToken;
    const std::string victimCall = rpc.callBody(rpc.requestKey("127.0.0.2"), "newestdraw", {token});

    int refused = 0;
    for (int i = 0; i < 1100; ++i) {
        const auto answer =
            servertest::postRaw(server->port(), "/draw.php", "DATA=GETRAND?1765000000", "127.0.0.3");
        refused += errcodeOf(answer.body) == 8 ? 1 : 0;
    }
    EXPECT_GT(refused, 0) << "one address asking that fast is slowed down";
    EXPECT_EQ(errcodeOf(servertest::postRaw(server->port(), "/draw.php", victimCall, "127.0.0.2").body), 0);
}

TEST_F(HostileProtocol, AnAddressPushesOutItsOwnOldestKey) {
    ProtocolClient rpc(server->port(), server->deploy());
    const std::string token = server->deploy().accessToken;
    const std::string oldest = rpc.callBody(rpc.requestKey("127.0.0.4"), "newestdraw", {token});
    std::string newest;
    for (int i = 0; i < 16; ++i) {
        newest = rpc.callBody(rpc.requestKey("127.0.0.4"), "newestdraw", {token});
    }
    EXPECT_EQ(errcodeOf(servertest::postRaw(server->port(), "/draw.php", oldest, "127.0.0.4").body), 1);
    EXPECT_EQ(errcodeOf(servertest::postRaw(server->port(), "/draw.php", newest, "127.0.0.4").body), 0);
}

TEST_F(HostileProtocol, GetForecastTakesAtMostSixteenNamesTheGrammarAccepts) {
    ProtocolClient rpc(server->port(), server->deploy());
    std::vector<std::string> params = {server->deploy().accessToken, ""};
    for (int i = 0; i < 16; ++i) {
        params.push_back("后五单式32769注" + std::to_string(i)); // more bets than the generator can make
    }
    const auto sixteen = rpc.call("getforecast", params);
    ASSERT_EQ(sixteen.value("errcode", -1), 0) << sixteen.dump();
    const auto forecasts = nlohmann::json::parse(sixteen["data"].get<std::string>());
    EXPECT_EQ(forecasts.size(), 16u);
    for (const auto& [name, forecast] : forecasts.items()) {
        EXPECT_EQ(forecast, "") << name;
    }

    params.push_back("后一大小");
    const auto seventeen = rpc.call("getforecast", params);
    EXPECT_EQ(seventeen.value("errcode", -1), 5) << "seventeen names";
}

} // namespace
