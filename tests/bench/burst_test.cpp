// The burst simulator (bench/server/burst) against one server, small: every simulated client, each from
// its own loopback address and following the draw watcher, holds every draw and no call fails. This
// checks the simulator and the server's answers to many addresses at once; how fast they come is the
// benchmark's business.

#include "tests/support/child_process.h"
#include "tests/support/paths.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace std::chrono_literals;

TEST(BurstSimulator, EveryClientHoldsEveryDrawAndNoCallFails) {
    // A draw every 3 s, faster than the watcher's 6 s between polls: the clients also fill the gaps
    // from the recent draws, as the client does.
    testsupport::ServerProcess server(testsupport::ServerOptions{{"--interval", "3"}});
    testsupport::TempDir directory;
    const std::string figures = directory.file("figures.json");
    const testsupport::ChildOutput output{directory.file("out"), directory.file("err")};
    testsupport::ChildProcess burst(testsupport::programPath("burst"),
                                    {"--target", server.baseUrl() + "/", "--deploy", server.deployPath(),
                                     "--clients", "1000", "--draws", "3", "--first-source", "127.3.0.1",
                                     "--wait-per-draw", "30", "--json", figures},
                                    {}, directory.path().string(), output);
    ASSERT_EQ(burst.waitFor(150s), 0) << testsupport::readFile(output.errPath);

    const auto report = nlohmann::json::parse(testsupport::readFile(figures), nullptr, false);
    ASSERT_TRUE(report.is_object()) << testsupport::readFile(output.outPath);
    ASSERT_EQ(report["draws"].size(), 3u) << testsupport::readFile(output.outPath);
    for (const auto& draw : report["draws"]) {
        SCOPED_TRACE(draw.dump());
        EXPECT_EQ(draw["held"], 1000);
        EXPECT_EQ(draw["failedCalls"], 0);
        EXPECT_FALSE(draw["resultsDiffer"].get<bool>());
    }
    EXPECT_EQ(report["wentBackwards"], 0);
}

} // namespace
