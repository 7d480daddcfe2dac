// The burst simulator (bench/server/burst) against one server, small: every simulated client, each from
// its own loopback address and following the draw watcher, holds every draw and no call fails. This
// checks the simulator and the server's answers to many addresses at once; how fast they come is the
// benchmark's business.

#include "tests/support/child_process.h"
#include "tests/support/paths.h"
#include "tests/support/server_control.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace std::chrono_literals;

TEST(BurstSimulator, EveryClientHoldsEveryDrawAndNoCallFails) {
    // The clients hold the newest draw and wait, without traffic, for the next one's announced time,
    // 1 to 2 s after the server's start. The test makes the next two draws at once before then: at
    // that time every client finds the newest draw two past its own and fills the gap from the recent
    // draws, as the client does.
    constexpr int kClients = 1000;
    testsupport::ServerProcess server(testsupport::ServerOptions{{"--interval", "2", "--test-control"}});
    testsupport::TempDir directory;
    const std::string figures = directory.file("figures.json");
    const testsupport::ChildOutput output{directory.file("out"), directory.file("err")};
    testsupport::ChildProcess burst(testsupport::programPath("burst"),
                                    {"--target", server.baseUrl() + "/", "--deploy", server.deployPath(),
                                     "--clients", std::to_string(kClients), "--draws", "2", "--first-source",
                                     "127.3.0.1", "--wait-per-draw", "30", "--json", figures},
                                    {}, directory.path().string(), output);
    // The simulator says which draw its clients hold once it has made its start-up calls.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return testsupport::readFile(output.outPath).find(" holding ") != std::string::npos ||
                   burst.ended();
        },
        60s))
        << testsupport::readFile(output.errPath);
    ASSERT_TRUE(testsupport::drawNow(server));
    ASSERT_TRUE(testsupport::drawNow(server));
    ASSERT_EQ(burst.waitFor(150s), 0) << testsupport::readFile(output.errPath);

    const auto report = nlohmann::json::parse(testsupport::readFile(figures), nullptr, false);
    ASSERT_TRUE(report.is_object()) << testsupport::readFile(output.outPath);
    ASSERT_EQ(report["draws"].size(), 2u) << testsupport::readFile(output.outPath);
    for (const auto& draw : report["draws"]) {
        SCOPED_TRACE(draw.dump());
        EXPECT_EQ(draw["held"], kClients);
        EXPECT_EQ(draw["failedCalls"], 0);
        EXPECT_FALSE(draw["resultsDiffer"].get<bool>());
    }
    EXPECT_EQ(report["wentBackwards"], 0);
    EXPECT_GE(testsupport::requestCount(server, "fn:select_draw"), kClients) << "every client filled a gap";
}

} // namespace
