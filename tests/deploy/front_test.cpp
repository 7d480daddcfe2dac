// What a server offers a load balancer in front of it and the clients behind that: the health check,
// the latest issue with its entity tag, the clients a trusted proxy speaks for, and the front's address
// in the init answer.

#include "draws/deployment.h"
#include "net/cipher.h"
#include "tests/server/support/programs.h"
#include "tests/server/support/protocol_client.h"
#include "tests/support/server_control.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

using servertest::getRaw;
using servertest::HttpAnswer;
using servertest::postRaw;
using testsupport::ServerOptions;
using testsupport::ServerProcess;
using namespace std::chrono_literals;

std::string headerOf(const HttpAnswer& answer, const std::string& name) {
    const size_t at = answer.headers.find("\r\n" + name + ": ");
    if (at == std::string::npos) {
        return "";
    }
    const size_t start = at + name.size() + 4;
    return answer.headers.substr(start, answer.headers.find("\r\n", start) - start);
}

int healthStatus(const ServerProcess& server) {
    return getRaw(server.port(), "/healthz").status;
}

// Imports one draw into the server's store as an operator would.
void importDraw(const ServerProcess& server, const testsupport::TempDir& directory,
                const std::string& issue) {
    const std::string file = directory.file("draw-" + issue + ".csv");
    testsupport::writeFile(file, "issue,result\n" + issue + ",12345\n");
    const auto run = servertest::runProgram(
        "lottery-server", {"import", file, "--db", server.databasePath(), "--deploy", server.deployPath()});
    ASSERT_EQ(run.status, 0) << run.err;
}

TEST(Health, IsGoodWhileTheStoreAnswersAndTheNewestDrawIsNotLate) {
    // A relay whose upstream never answers: its newest draw is what was imported, and the draws after
    // it fall due by the timetable.
    testsupport::TempDir directory;
    // It takes up each import at its next tick.
    ServerProcess server(ServerOptions{{"--source", "http://127.0.0.1:9/feed.json", "--late-after", "600",
                                        "--test-control", "--tick", "20"}});
    const auto calendar = draws::loadDeployment(server.deployPath()).calendar();
    const auto due = calendar.latestDueAt(::time(nullptr));

    importDraw(server, directory, calendar.advancedBy(due, -calendar.issuesPerDay()).number());
    EXPECT_TRUE(testsupport::waitUntil([&] { return healthStatus(server) == 503; }))
        << "a day of draws missing is late";
    importDraw(server, directory, due.number());
    EXPECT_TRUE(testsupport::waitUntil([&] { return healthStatus(server) == 200; })) << "caught up";

    const std::string moved = server.databasePath() + ".away";
    ASSERT_EQ(::rename(server.databasePath().c_str(), moved.c_str()), 0);
    EXPECT_EQ(healthStatus(server), 503) << "the store no reader can open";
    ASSERT_EQ(::rename(moved.c_str(), server.databasePath().c_str()), 0);
    EXPECT_EQ(healthStatus(server), 200);
}

TEST(LatestIssue, IsNotSentAgainWhileTheClientsCopyIsCurrent) {
    ServerProcess server(testsupport::quietServer());
    const HttpAnswer first = getRaw(server.port(), "/newphase");
    ASSERT_EQ(first.status, 200);
    const std::string tag = headerOf(first, "ETag");
    EXPECT_EQ(tag, "\"" + first.body + "\"");

    for (const std::string& known : {tag, "W/" + tag, "\"other\", " + tag, std::string("*")}) {
        const HttpAnswer again = getRaw(server.port(), "/newphase", "If-None-Match: " + known + "\r\n");
        EXPECT_EQ(again.status, 304) << known;
        EXPECT_EQ(again.body, "") << known;
    }
    EXPECT_EQ(getRaw(server.port(), "/newphase", "If-None-Match: \"20000101001\"\r\n").status, 200);

    ASSERT_TRUE(testsupport::drawNow(server));
    const HttpAnswer moved = getRaw(server.port(), "/newphase", "If-None-Match: " + tag + "\r\n");
    EXPECT_EQ(moved.status, 200) << "a new draw is a new text";
    EXPECT_NE(moved.body, first.body);
    EXPECT_EQ(headerOf(moved, "ETag"), "\"" + moved.body + "\"");
}

// The front's address is 127.0.0.9; the clients behind it are 10.0.0.1 and 10.0.0.2.
class BehindAFront : public testing::Test {
protected:
    static constexpr const char* kFront = "127.0.0.9";

    static void SetUpTestSuite() {
        ServerOptions options;
        options.trustedProxies = std::string(kFront) + ", ::1";
        options.publicBaseUrl = "http://front.example:8080/";
        server = new ServerProcess(options);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    // A key asked for from `source`, saying it is for `forwardedFor` (empty: no such header).
    static std::string keyFrom(const std::string& source, const std::string& forwardedFor) {
        const auto answer = postRaw(server->port(), "/draw.php", "DATA=GETRAND?1765000000", source,
                                    forwardedHeader(forwardedFor));
        const auto json = nlohmann::json::parse(answer.body, nullptr, false);
        return std::string(
            net::untilZero(net::rc4(net::hexToBytes(json.value("data", "")), server->deploy().fixedKey)));
    }
    // The errcode of a "newestdraw" call under the key, sent from `source` for `forwardedFor`.
    static int callWith(const std::string& key, const std::string& source, const std::string& forwardedFor) {
        servertest::ProtocolClient rpc(server->port(), server->deploy());
        const std::string body = rpc.callBody(key, "newestdraw", {server->deploy().accessToken});
        const auto answer = postRaw(server->port(), "/draw.php", body, source, forwardedHeader(forwardedFor));
        const auto json = nlohmann::json::parse(answer.body, nullptr, false);
        return json.is_object() ? json.value("errcode", -1) : -1;
    }
    static std::string forwardedHeader(const std::string& forwardedFor) {
        return forwardedFor.empty() ? "" : "X-Forwarded-For: " + forwardedFor + "\r\n";
    }

    static ServerProcess* server;
};
ServerProcess* BehindAFront::server = nullptr;

TEST_F(BehindAFront, EachClientsKeyIsItsOwn) {
    const std::string first = keyFrom(kFront, "10.0.0.1");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(callWith(first, kFront, "10.0.0.2"), 1) << "another client behind the front";
    EXPECT_EQ(callWith(first, kFront, ""), 1) << "the front itself";
    EXPECT_EQ(callWith(first, kFront, "10.0.0.1"), 0);

    // What the client wrote itself stands to the left of what the front appended, and proves nothing.
    const std::string second = keyFrom(kFront, "10.0.0.2, 10.0.0.1");
    EXPECT_EQ(callWith(second, kFront, "10.0.0.1"), 0);
}

TEST_F(BehindAFront, AForgedHeaderFromAnyoneElseChangesNothing) {
    const std::string forged = keyFrom("127.0.0.8", "10.0.0.1");
    ASSERT_FALSE(forged.empty());
    EXPECT_EQ(callWith(forged, kFront, "10.0.0.1"), 1) << "the key is the sender's, not the one it named";
    EXPECT_EQ(callWith(forged, "127.0.0.8", "10.0.0.7"), 0) << "the header was never read";
}

TEST_F(BehindAFront, TheFrontMayHoldMoreConnectionsThanOneClient) {
    // More than the 128 connections one address may hold: the front speaks for many clients.
    std::vector<int> held;
    for (int i = 0; i < 140; ++i) {
        held.push_back(servertest::connectFrom(server->port(), kFront));
        ASSERT_GE(held.back(), 0);
    }
    EXPECT_EQ(getRaw(server->port(), "/newphase").status, 200);
    const HttpAnswer through =
        postRaw(server->port(), "/draw.php", "DATA=GETRAND?1765000000", kFront, forwardedHeader("10.0.0.3"));
    EXPECT_EQ(through.status, 200) << "the front's 141st connection is served";
    for (int socket : held) {
        ::close(socket);
    }
}

TEST_F(BehindAFront, TheInitAnswerNamesTheFront) {
    servertest::ProtocolClient rpc(server->port(), server->deploy(), "/");
    const auto answer = rpc.call("init", {});
    const auto record = rpc.decipher(answer.value("data", ""));
    EXPECT_EQ(record.value("drawurl", ""), "http://front.example:8080/draw.php");
    EXPECT_EQ(record.value("newphase", ""), "http://front.example:8080/newphase");
}

} // namespace
