// The draw-query tool, run as a program against lottery-server.
#include "tests/support/deploy_file.h"
#include "tests/support/paths.h"
#include "tests/support/release_key.h"
#include "tests/support/server_control.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"
#include "text/split.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

using testsupport::ServerProcess;

struct Outcome {
    // Also what drawQuery gives for a run that did not exit normally, so it can't be mistaken for
    // the 0, 1 or 2 the tests expect.
    int status = -1;
    std::string out;
    std::string err;
};

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

// Runs draw-query with the arguments; `environment` is put before the command ("SSC_DEPLOY=...").
Outcome drawQuery(const std::vector<std::string>& args,
                  const std::string& environment = "env -u SSC_DEPLOY") {
    testsupport::TempDir directory;
    // The environment text goes in unquoted so that the shell acts on it, which leaves quoting its
    // value to the caller. The default removes SSC_DEPLOY, so a setting in the shell that runs the
    // tests can't reach the tool.
    std::string command = environment + " " + quoted(testsupport::programPath("draw-query"));
    for (const std::string& arg : args) {
        command += " " + quoted(arg);
    }
    // Separate files keep the two streams apart, which lets a test require that one of them is
    // empty.
    command += " >" + quoted(directory.file("out")) + " 2>" + quoted(directory.file("err"));
    // std::system returns a wait status, not the exit code, hence the macros below.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testsupport::readFile(directory.file("out")),
            testsupport::readFile(directory.file("err"))};
}

// The tests take size() as the number of lines and back() as the last row, which holds only if no
// empty piece follows the final line.
std::vector<std::string> lines(const std::string& text) {
    return text::splitText(text, "\n");
}

TEST(DrawQuery, PrintsWhatTheServerSays) {
    testsupport::TempDir release;
    // The text and version signed here are the ones the server is then given as its release file
    // and --release-version, so the hash and signature it reports can be compared with these.
    const auto signedRelease =
        testsupport::signRelease(testsupport::testKeyPair().privatePem, "client", "1.16");
    testsupport::writeFile(release.file("client"), "client");
    testsupport::writeFile(release.file("client.sig"), signedRelease.signature + "\n");
    // Declared after the release directory and so destroyed before it: the server is gone by the
    // time the files it was started with are.
    ServerProcess server(
        testsupport::quietServer({"--release-version", "1.16", "--release-file", release.file("client"),
                                  "--release-signature", release.file("client.sig")}));
    const std::vector<std::string> base{"--deploy", server.deployPath(), "--init-url",
                                        server.baseUrl() + "/"};
    // The options must come before the command word, so each command is added to a copy of base.
    const auto query = [&](std::vector<std::string> command) {
        std::vector<std::string> args = base;
        args.insert(args.end(), command.begin(), command.end());
        return drawQuery(args);
    };

    const Outcome init = query({"init"});
    ASSERT_EQ(init.status, 0) << init.err;
    const auto initLines = lines(init.out);
    ASSERT_EQ(initLines.size(), 7u);
    EXPECT_EQ(initLines[0], "drawurl=" + server.baseUrl() + "/draw.php");
    EXPECT_TRUE(initLines[1].starts_with("newphase=http://"));
    EXPECT_EQ(initLines[3], "version=1.16");
    EXPECT_EQ(initLines[5], "prosha256=" + signedRelease.sha256);
    EXPECT_EQ(initLines[6], "prosignature=" + signedRelease.signature);

    const Outcome newest = query({"newest"});
    ASSERT_EQ(newest.status, 0) << newest.err;
    const auto fields = lines(newest.out);
    // One field to a line: date, sequence, time, result and seedBase of the newest draw, then
    // date, sequence and time of the next one.
    ASSERT_EQ(fields.size(), 8u);

    const Outcome latest = query({"latest-issue"});
    EXPECT_EQ(latest.status, 0);
    EXPECT_EQ(latest.out, fields[0] + fields[1] + "\n");

    const Outcome recent = query({"recent", "3"});
    ASSERT_EQ(recent.status, 0) << recent.err;
    const auto rows = lines(recent.out);
    ASSERT_EQ(rows.size(), 3u);
    // The first row of recent is the newest draw, with the first five fields of newest joined in
    // the draw table's form.
    EXPECT_EQ(rows[0],
              fields[0] + "|+|" + fields[1] + "|+|" + fields[2] + "|+|" + fields[3] + "|+|" + fields[4]);

    // The tool wants the date with hyphens, so 20170204 has to be passed as 2017-02-04.
    const std::string day =
        fields[0].substr(0, 4) + "-" + fields[0].substr(4, 2) + "-" + fields[0].substr(6, 2);
    const Outcome ofDay = query({"day", day});
    ASSERT_EQ(ofDay.status, 0) << ofDay.err;
    EXPECT_EQ(lines(ofDay.out).front(), rows[0]);

    // Without --deploy the settings come from $SSC_DEPLOY.
    const Outcome fromEnvironment =
        drawQuery({"--init-url", server.baseUrl() + "/appinit.php", "latest-issue"},
                  "SSC_DEPLOY=" + quoted(server.deployPath()));
    // The address here ends in appinit.php, where the earlier calls gave only the base with a
    // slash; both reach the same server.
    EXPECT_EQ(fromEnvironment.status, 0) << fromEnvironment.err;
    EXPECT_EQ(fromEnvironment.out, latest.out);
}

TEST(DrawQuery, ReportsFailuresOnStandardError) {
    // The fault makes the server refuse initialisation with code 5 and text X, and both must turn
    // up in the message below.
    ServerProcess server(testsupport::quietServer({"--fault", "init-refuse=5:X"}));
    const Outcome refused =
        drawQuery({"--deploy", server.deployPath(), "--init-url", server.baseUrl() + "/", "init"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "初始化连接服务器失败！：X 错误代码：5\n");

    testsupport::TempDir directory;
    // Nothing has been written to this directory, so the settings file is absent and the message
    // has to name the path that was tried.
    const Outcome noSettings = drawQuery({"--deploy", directory.file("deploy.ini"), "newest"});
    EXPECT_EQ(noSettings.status, 1);
    EXPECT_NE(noSettings.err.find(directory.file("deploy.ini")), std::string::npos) << noSettings.err;
}

// The server and the tool read one deploy.ini: both draw and count by its timetable of 59 a day.
TEST(DrawQuery, ShowsTheDrawsOfTheDeploymentsTimetable) {
    testsupport::ServerOptions options = testsupport::quietServer();
    // Nine draws from 00:30 to 03:10 and fifty from 07:30 to 23:50 make the 59 expected below.
    options.lotteryTimetable = "00:30-03:10/20,07:30-23:50/20";
    ServerProcess server(options);
    const Outcome newest =
        drawQuery({"--deploy", server.deployPath(), "--init-url", server.baseUrl() + "/", "newest"});
    ASSERT_EQ(newest.status, 0) << newest.err;
    const auto fields = lines(newest.out);
    ASSERT_EQ(fields.size(), 8u);
    // The demonstration pace starts with today whole: its last issue now, the next day's first next.
    EXPECT_EQ(fields[1], "059");
    EXPECT_EQ(fields[6], "001");
    // Dates written as eight digits sort as text in calendar order, so this says that the next
    // draw falls on a later day.
    EXPECT_GT(fields[5], fields[0]);

    // The day asked for is taken from the newest draw rather than this machine's clock, which may
    // be on another date than the lottery's time zone.
    const Outcome day =
        drawQuery({"--deploy", server.deployPath(), "--init-url", server.baseUrl() + "/", "day",
                   fields[0].substr(0, 4) + "-" + fields[0].substr(4, 2) + "-" + fields[0].substr(6, 2)});
    ASSERT_EQ(day.status, 0) << day.err;
    const auto rows = lines(day.out);
    ASSERT_EQ(rows.size(), 59u);
    // A day is listed newest first, so its first issue is the last row.
    EXPECT_TRUE(rows.back().starts_with(fields[0] + "|+|001|+|")) << rows.back();
}

TEST(DrawQuery, RefusesABadTimetableBeforeAskingTheServer) {
    testsupport::TempDir directory;
    net::DeploySettings settings = testsupport::usableDeploySettings();
    // From 10:00 to 22:00 is 720 minutes, and 102 steps of 7 leave 6 over, so no draw would fall
    // on the closing time. The other settings are usable, which leaves the timetable as the only
    // thing to refuse.
    settings.lotteryTimetable = "10:00-22:00/7";
    const std::string deploy = testsupport::writeDeployFile(directory.file("deploy.ini"), settings);
    // This test starts no server. Had the tool tried to connect, the failure would have been
    // worded as an initialisation error, which the last check rules out.
    const Outcome refused = drawQuery({"--deploy", deploy, "--init-url", "http://127.0.0.1:9/", "newest"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(deploy), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("lotteryTimetable"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("初始化"), std::string::npos) << refused.err; // no connection tried
}

TEST(DrawQuery, ExplainsItsUsage) {
    const Outcome help = drawQuery({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: draw-query")) << help.out;

    // Each must end with 2, not the 1 used for failures at work. No settings are supplied here, so
    // the arguments have to be judged before any are looked for. The two day cases fail for
    // different reasons: one lacks the zeros, the other names a day February does not have.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"bogus"},
        {"recent"},
        {"recent", "0"},
        {"recent", "x"},
        {"init", "extra"},
        {"day", "2017-2-4"},
        {"day", "2017-02-30"},
        {"--deploy"},
        {"--verbose", "init"},
    };
    for (const auto& args : wrong) {
        const Outcome outcome = drawQuery(args);
        EXPECT_EQ(outcome.status, 2) << testing::PrintToString(args);
        EXPECT_TRUE(outcome.err.starts_with("usage: draw-query")) << testing::PrintToString(args);
    }
}

} // namespace
