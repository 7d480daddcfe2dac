// lottery-server import, run as the program: each form of draws from outside, twice, files with a
// fault, and the imported draws read back through draw-query from a server running on the database.

#include "clock/clock.h"
#include "draws/draw_record.h"
#include "draws/lottery_time.h"
#include "draws/timetable.h"
#include "server/lottery/draw_store.h"
#include "server/lottery/draw_view.h"
#include "server/sources/draw_import.h"
#include "tests/server/support/programs.h"
#include "tests/server/support/protocol_client.h"
#include "tests/support/deploy_file.h"
#include "tests/support/paths.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"
#include "text/split.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using draws::DrawRecord;
using servertest::ProgramRun;

// The fixtures hold the same eight draws of the 2019 lottery (59 a day) in the three forms; the draw
// table carries every time and seedBase, the others leave some out.
constexpr const char* kFiftyNineADay = "00:30-03:10/20,07:30-23:50/20";

std::string fixture(const std::string& name) {
    return testsupport::sourcePath("tests/draws/fixtures/" + name);
}

// The draw table's lines, newest first, as draw-query prints them.
std::vector<std::string> tableLines() {
    auto lines = text::splitText(testsupport::readFile(fixture("draws-59.txt")), "\n");
    for (auto& line : lines) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
    }
    return lines;
}

std::vector<DrawRecord> tableDraws() {
    std::vector<DrawRecord> draws;
    for (const auto& line : tableLines()) {
        draws.push_back(draws::recordFromRow(text::splitText(line, draws::kDrawTableSeparator)));
    }
    return draws;
}

ProgramRun import(const std::vector<std::string>& files, const std::string& database,
                  const std::string& deploy) {
    std::vector<std::string> arguments = {"import"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    arguments.insert(arguments.end(), {"--db", database, "--deploy", deploy});
    return servertest::runProgram("lottery-server", arguments);
}

class ImportTest : public testing::Test {
protected:
    ImportTest() {
        net::DeploySettings settings = testsupport::usableDeploySettings();
        settings.lotteryTimetable = kFiftyNineADay;
        deploy = testsupport::writeDeployFile(directory.file("deploy.ini"), settings);
    }

    std::vector<DrawRecord> stored() const {
        auto store = server::DrawStore::open(database); // makes the database when there is none yet
        EXPECT_TRUE(store) << store.error();
        auto view = server::DrawView::open(database);
        EXPECT_TRUE(view) << view.error();
        const auto draws = (*view)->newest(1000);
        EXPECT_TRUE(draws) << draws.error();
        return server::recordsOf(*draws);
    }

    testsupport::TempDir directory;
    std::string deploy;
    std::string database = directory.file("lottery.db");
};

TEST_F(ImportTest, EachFormStoresTheSameDrawsAndASecondImportAddsNothing) {
    for (const char* form : {"draws-59.txt", "draws-59.csv", "draws-59.json"}) {
        std::filesystem::remove(database);
        const std::string file = fixture(form);
        const ProgramRun first = import({file}, database, deploy);
        EXPECT_EQ(first.status, 0) << form << first.err;
        EXPECT_EQ(first.out, file + "：新增 8 期（20190709055 至 20190710004）\n");
        EXPECT_EQ(stored(), tableDraws()) << form;

        const ProgramRun again = import({file}, database, deploy);
        EXPECT_EQ(again.status, 0) << form << again.err;
        EXPECT_EQ(again.out, file + "：没有新的开奖，8 期已存且相同，跳过\n");
        EXPECT_EQ(stored(), tableDraws()) << form;
    }
    // 20190710001 comes without time or seedBase in the CSV and the JSON.
    const DrawRecord first = stored()[2];
    EXPECT_EQ(first.issueNumber(), "20190710001");
    EXPECT_EQ(first.time, "2019-07-10 00:30:00");
    EXPECT_EQ(first.seedBase, draws::derivedSeedBase("20190710001"));
}

TEST_F(ImportTest, AFileWithAFaultStoresNothingAndSaysWhere) {
    ASSERT_EQ(import({fixture("draws-59.txt")}, database, deploy).status, 0);
    const int64_t tomorrow = clocks::systemClock().unixSeconds() + 86'400;
    const std::string tomorrowsIssue = draws::compactDateText(draws::localDay(tomorrow, 480)) + "030";
    const std::string tomorrowsRow = "issue,result\n20190710005,55555\n" + tomorrowsIssue + ",30303\n";
    const auto before = stored();
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> said; // what the message must name besides the file
    };
    const std::vector<Case> cases = {
        {"conflict.csv",
         "issue,result\n20190710005,55555\n20190709056,08128\n",
         {"20190709056", "08127", "08128"}},
        {"malformed.txt",
         "20190710|+|005|+||+|55555|+|1\n20190710|+|006|+||+|6666|+|1\n",
         {"第 2 行", "'6666'"}},
        {"missing.csv", "issue,result\n20190710005,55555\n20190710006,\n", {"第 3 行", "缺少 result"}},
        {"missing.json",
         R"({"data":[{"expect":"20190710005","opencode":"5,5,5,5,5"},{"opencode":"6,6,6,6,6"}]})",
         {"data[1]", "缺少 expect"}},
        {"sixty.csv", "issue,result\n20190710005,55555\n20190710060,55555\n", {"第 3 行", "20190710060"}},
        // No result before its draw: a typo's year, or a draw of tomorrow.
        {"2099.csv", "issue,result\n20190710005,55555\n20991231001,12345\n", {"20991231001", "未到开奖时间"}},
        {"tomorrow.csv", tomorrowsRow.c_str(), {tomorrowsIssue, "未到开奖时间"}},
        {"1999.csv", "issue,result\n19991231001,12345\n", {"19991231001", "2000"}},
    };
    for (const Case& c : cases) {
        const std::string file = directory.file(c.name);
        testsupport::writeFile(file, c.text);
        const ProgramRun run = import({file}, database, deploy);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("一期也未导入"), std::string::npos) << run.err;
        for (const std::string& word : c.said) {
            EXPECT_NE(run.err.find(word), std::string::npos) << c.name << ": " << run.err;
        }
        EXPECT_EQ(stored(), before) << c.name;
    }

    // One transaction a file: the good file of two is stored.
    const std::string good = directory.file("good.csv");
    testsupport::writeFile(good, "issue,result\n20190710005,55555\n");
    const ProgramRun both = import({directory.file("conflict.csv"), good}, database, deploy);
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.out, good + "：新增 1 期（20190710005 至 20190710005）\n");
    EXPECT_EQ(stored().size(), before.size() + 1);
}

TEST_F(ImportTest, CorrectChangesOneStoredResultAndLogsBoth) {
    ASSERT_EQ(import({fixture("draws-59.txt")}, database, deploy).status, 0);
    const auto correct = [&](const std::string& issue, const std::string& result) {
        return servertest::runProgram("lottery-server",
                                      {"correct", issue, result, "--db", database, "--deploy", deploy});
    };
    const ProgramRun run = correct("20190709056", "99999");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "lottery-server correct：第 20190709056 期的开奖号码由 08127 改为 99999\n");
    auto expected = tableDraws();
    expected[6].result = "99999";
    EXPECT_EQ(stored(), expected);

    for (const auto& [issue, result] :
         std::vector<std::pair<std::string, std::string>>{{"20190709001", "12345"},
                                                          {"20991231001", "12345"},
                                                          {"20190709056", "1234"},
                                                          {"2019070905", "12345"}}) {
        const ProgramRun refused = correct(issue, result);
        EXPECT_EQ(refused.status, 1) << issue << " " << result;
        EXPECT_NE(refused.err.find("未更正"), std::string::npos) << refused.err;
    }
    EXPECT_EQ(correct("20190709056", "").status, 1);
    EXPECT_EQ(servertest::runProgram("lottery-server", {"correct", "20190709056"}).status, 2);
    EXPECT_EQ(stored(), expected);
}

// A correction needs a store with the draw in it: a file that is not there is not made.
TEST_F(ImportTest, CorrectRefusesADatabaseThatIsNotThere) {
    const std::string missing = directory.file("missing.db");
    const ProgramRun run = servertest::runProgram(
        "lottery-server", {"correct", "20190709056", "99999", "--db", missing, "--deploy", deploy});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("不存在"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// The cap is counted while the file is read: a pipe that never ends is stopped at it.
TEST_F(ImportTest, AFileIsReadNoFurtherThanTheCap) {
    const std::string pipe = directory.file("endless");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    signal(SIGPIPE, SIG_IGN); // the writer learns from its write that the reader stopped
    constexpr size_t kCapBytes = 4096;
    std::thread writer([&] {
        const int fd = ::open(pipe.c_str(), O_WRONLY);
        const std::string line = "20190710|+|005|+||+|55555|+|1\n";
        for (size_t written = 0; written<64 * kCapBytes&& ::write(fd, line.data(), line.size())> 0;
             written += line.size()) {
        }
        ::close(fd);
    });
    auto store = server::DrawStore::open(database);
    ASSERT_TRUE(store) << store.error();
    const draws::LotteryCalendar calendar(*draws::parseTimetable(kFiftyNineADay).timetable, 480);
    const auto outcome =
        server::importDrawFile(**store, pipe, calendar, clocks::systemClock().unixSeconds(), kCapBytes);
    writer.join();
    ASSERT_FALSE(outcome);
    EXPECT_NE(outcome.error().find("文件超过 4096 字节"), std::string::npos) << outcome.error();
    EXPECT_TRUE(stored().empty());
}

// What a file holds reaches the log escaped: a NUL does not cut the message, an escape does not reach
// the terminal.
TEST_F(ImportTest, ControlCharactersOfAFileAreEscapedInItsMessage) {
    const std::string file = directory.file("controls.csv");
    testsupport::writeFile(file, std::string("issue,result\n20190710005,5\x1b[31m\0\n", 33));
    const ProgramRun run = import({file}, database, deploy);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("'5\\x1B[31m\\x00'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("一期也未导入"), std::string::npos)
        << "the message goes on after the NUL: " << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
}

TEST(ImportOptions, FilesAndTheTwoOptions) {
    const auto given =
        server::parseImportOptions({"a.csv", "--db", "x.db", "b.json", "--deploy", "d.ini"}, "/opt");
    ASSERT_TRUE(given) << given.error();
    EXPECT_EQ(given->files, (std::vector<std::string>{"a.csv", "b.json"}));
    EXPECT_EQ(given->databasePath, "x.db");
    EXPECT_EQ(given->deployPath, "d.ini");
    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {}, {"--db", "x.db"}, {"a.csv", "--db"}, {"a.csv", "--listen", "x"}}) {
        EXPECT_FALSE(server::parseImportOptions(wrong, "/opt")) << testing::PrintToString(wrong);
    }
    EXPECT_EQ(servertest::runProgram("lottery-server", {"import"}).status, 2);
}

// An archive (--source none) on the database: the draws imported while it runs are its answers.
TEST(ImportIntoARunningServer, TheImportedDrawsComeBackUnchangedThroughDrawQuery) {
    // It takes up what the import stored at its next tick.
    testsupport::ServerOptions options{{"--source", "none", "--test-control", "--tick", "20"}};
    options.lotteryTimetable = kFiftyNineADay;
    testsupport::ServerProcess server(options);
    EXPECT_EQ(servertest::getRaw(server.port(), "/newphase").body, "");

    const ProgramRun run = import({fixture("draws-59.json")}, server.databasePath(), server.deployPath());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return servertest::getRaw(server.port(), "/newphase").body == "20190710004"; }));

    const auto lines = tableLines();
    EXPECT_EQ(text::splitText(servertest::drawQuery(server, {"recent", "50"}), "\n"), lines);
    EXPECT_EQ(text::splitText(servertest::drawQuery(server, {"day", "2019-07-09"}), "\n"),
              std::vector<std::string>(lines.begin() + 3, lines.end()));
}

} // namespace

namespace {

// Made-up draws stay made up whatever door they come by: a demonstration server's results feed, saved
// and imported, and the rows of a CSV that say so are stored as made up; an archive serving them says so
// too, in its feed, its panel's heading and its init answer.
TEST(ImportMadeUpDraws, ADemonstrationsFeedAndRowsThatSaySoStayMadeUpInAnArchive) {
    testsupport::TempDir directory;
    testsupport::ServerProcess demonstration; // makes its draws on the daily schedule: all of them due
    const std::string feed = directory.file("demonstration-feed.json");
    testsupport::writeFile(feed, servertest::getRaw(demonstration.port(), "/feed.json?rows=50").body);
    const std::string csv = directory.file("draws.csv");
    testsupport::writeFile(csv, "issue,result,origin\n20190709001,12345,generated\n20190709002,22222,\n");

    testsupport::ServerProcess archive(
        testsupport::ServerOptions{{"--source", "none", "--test-control", "--tick", "20"}});
    for (const std::string& file : {csv, feed}) {
        const ProgramRun run = import({file}, archive.databasePath(), archive.deployPath());
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const auto newest = nlohmann::json::parse(testsupport::readFile(feed))["data"][0]["expect"];
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return servertest::getRaw(archive.port(), "/newphase").body == newest.get<std::string>(); }));

    const auto served = nlohmann::json::parse(servertest::getRaw(archive.port(), "/feed.json?rows=100").body);
    ASSERT_EQ(served["data"].size(), 52u);
    std::map<std::string, std::string> origins;
    for (const auto& row : served["data"]) {
        origins[row["expect"].get<std::string>()] = row["origin"].get<std::string>();
    }
    EXPECT_EQ(origins["20190709001"], "generated");
    EXPECT_EQ(origins["20190709002"], "imported");
    EXPECT_EQ(origins[newest.get<std::string>()], "generated");
    EXPECT_EQ(
        std::count_if(origins.begin(), origins.end(), [](const auto& o) { return o.second == "generated"; }),
        51);

    const auto panel = nlohmann::json::parse(servertest::getRaw(archive.port(), "/panel.json").body);
    EXPECT_NE(panel["draw"].get<std::string>().find("模拟开奖 · 非真实结果"), std::string::npos)
        << panel.dump();
    servertest::ProtocolClient client(archive.port(), archive.deploy(), "/");
    const auto answer = client.call("init", {}, 4321);
    ASSERT_EQ(answer.value("errcode", -1), 0) << answer.dump();
    EXPECT_EQ(client.decipher(answer["data"], 4321)["drawsource"], "generated");
}

} // namespace
