// What a client showed live is what it shows after a restart, and what plan-backtest writes over the
// server's draws: a newly arrived draw salts its forecast as a rebuild does.
#include "app/plan_text_box.h"
#include "tests/app/shell_harness.h"
#include "tests/support/child_process.h"
#include "tests/support/paths.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

namespace {

using apptest::ShellHarness;
using testsupport::ServerProcess;

// Deletes all but the newest draws from the server's store: a history shorter than the client's 50, so
// that every draw the client saw, at start and live, is among the 50 a restart rebuilds from.
bool keepNewestDraws(const ServerProcess& server, int count) {
    sqlite3* db = nullptr;
    bool done = sqlite3_open(server.databasePath().c_str(), &db) == SQLITE_OK;
    if (done) {
        sqlite3_busy_timeout(db, 5000);
        const std::string sql =
            "DELETE FROM draws WHERE issue NOT IN (SELECT issue FROM draws ORDER BY issue DESC LIMIT " +
            std::to_string(count) + ")";
        done = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return done;
}

// The server draws; the client's clock moves past the announced time and the poll gate, and one step of
// the draw clock takes the draw over.
void drawLive(ShellHarness& client, const ServerProcess& server) {
    const size_t before = client->drawSession().recentDraws().size();
    ASSERT_TRUE(testsupport::drawNow(server));
    client.makeDrawDue();
    client.clockStep();
    ASSERT_EQ(client->drawSession().recentDraws().size(), before + 1);
}

// Runs one of the project's programs to its end; its standard output, or "" when it failed.
std::string programOutput(const std::string& program, const std::vector<std::string>& arguments,
                          const testsupport::TempDir& directory) {
    const std::string outPath = directory.file(program + ".out");
    testsupport::ChildProcess child(testsupport::programPath(program), arguments, {},
                                    directory.path().string(), {outPath, directory.file(program + ".err")});
    const std::optional<int> exitCode = child.waitFor(std::chrono::seconds(30));
    EXPECT_EQ(exitCode, 0) << program << ": " << testsupport::readFile(directory.file(program + ".err"));
    return exitCode == 0 ? testsupport::readFile(outPath) : "";
}

TEST(LiveEqualsReplay, ARestartAndTheBackTestShowWhatTheClientShowedLive) {
    constexpr int kHistoryDraws = 44;
    constexpr int kLiveDraws = 6;
    ServerProcess server(apptest::quietServer());
    ASSERT_TRUE(keepNewestDraws(server, kHistoryDraws));
    ShellHarness client(server);
    ASSERT_TRUE(client.start());
    // The client holds 50 records all the same, the oldest ones empty.
    const auto& recent = client->drawSession().recentDraws();
    ASSERT_EQ(
        std::count_if(recent.begin(), recent.end(), [](const auto& draw) { return !draw.result.empty(); }),
        kHistoryDraws);
    for (int i = 0; i < kLiveDraws; ++i) {
        drawLive(client, server);
    }
    const std::string live = client.controls().planText->planText();
    ASSERT_NE(live.find("当前计划统计"), std::string::npos);
    EXPECT_NE(live.find("%\r\n随机开奖的理论中奖率为"), std::string::npos); // the odds beside the rate
    const int32_t window = client->state().formulaPeriods();

    client.stop();
    ASSERT_TRUE(client.start());
    EXPECT_EQ(client.controls().planText->planText(), live);

    const testsupport::TempDir directory;
    const std::string table = programOutput(
        "draw-query", {"--deploy", server.deployPath(), "--init-url", server.baseUrl() + "/", "recent", "50"},
        directory);
    testsupport::writeFile(directory.file("draws.txt"), table);
    EXPECT_EQ(
        programOutput("plan-backtest",
                      {"--plan", "后一大小", "--window", std::to_string(window), directory.file("draws.txt")},
                      directory),
        live);
}

} // namespace
