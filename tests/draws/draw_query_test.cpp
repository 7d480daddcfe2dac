// The draw-query tool, run as a program against lottery-server.
#include "tests/net/raw_http_server.h"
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

// Runs draw-query through the shell, mostly against a live test server, and checks its exit
// status, standard output and standard error. drawQuery builds one quoted command line, sends both
// streams to files in a temporary directory and returns their text; two small readers cut that
// text into lines and labelled values. The draws are not known beforehand, so the output of newest
// is the reference against which latest-issue, recent and day are compared. The tests expect
// status 0 for success, 1 when the settings or the connection fail and 2 for a wrong command line.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Makes the text one literal word for the shell. A single quote cannot stand inside single quotes,
// so each one closes the quoting, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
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
    // The environment text goes in unquoted so that the shell reads it as an assignment or a
    // command, which leaves quoting its value to the caller. The default unsets SSC_DEPLOY, so a
    // value set where the tests run cannot supply the settings.
    std::string command = environment + " " + quoted(testsupport::programPath("draw-query"));
    for (const std::string& arg : args) {
        command += " " + quoted(arg);
    }
    command += " >" + quoted(directory.file("out")) + " 2>" + quoted(directory.file("err"));
    const int status = std::system(command.c_str());
    // std::system returns a wait status, from which the exit code must be taken; that is only
    // valid after a normal exit. Otherwise -1 is given, which equals no status a test expects.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testsupport::readFile(directory.file("out")),
            testsupport::readFile(directory.file("err"))};
}

std::vector<std::string> lines(const std::string& text) {
    return text::splitText(text, "\n");
}

// The labelled lines of newest, LABEL=VALUE, one field a line in the newest-draw text's order: the
// labels, and the values.
std::pair<std::vector<std::string>, std::vector<std::string>> labelledFields(const std::string& text) {
    std::pair<std::vector<std::string>, std::vector<std::string>> read;
    for (const std::string& line : lines(text)) {
        // Only the first equals sign divides, so a value may hold more of them. A line without one
        // becomes a label with an empty value, which keeps both lists the same length.
        const size_t equals = line.find('=');
        read.first.push_back(line.substr(0, equals));
        read.second.push_back(equals == std::string::npos ? "" : line.substr(equals + 1));
    }
    return read;
}

TEST(DrawQuery, PrintsWhatTheServerSays) {
    testsupport::TempDir release;
    // The text and version signed here must match the file written next and the --release-version
    // given to the server, since init is checked against this hash and signature.
    const auto signedRelease =
        testsupport::signRelease(testsupport::testKeyPair().privatePem, "client", "1.16");
    testsupport::writeFile(release.file("client"), "client");
    testsupport::writeFile(release.file("client.sig"), signedRelease.signature + "\n");
    ServerProcess server(
        testsupport::quietServer({"--release-version", "1.16", "--release-file", release.file("client"),
                                  "--release-signature", release.file("client.sig")}));
    const std::vector<std::string> base{"--deploy", server.deployPath(), "--init-url",
                                        server.baseUrl() + "/"};
    const auto query = [&](std::vector<std::string> command) {
        std::vector<std::string> args = base;
        args.insert(args.end(), command.begin(), command.end());
        return drawQuery(args);
    };

    const Outcome init = query({"init"});
    ASSERT_EQ(init.status, 0) << init.err;
    const auto initLines = lines(init.out);
    // Stops the test unless there are exactly seven lines, because the indexes below reach 6.
    ASSERT_EQ(initLines.size(), 7u);
    EXPECT_EQ(initLines[0], "drawurl=" + server.baseUrl() + "/draw.php");
    EXPECT_TRUE(initLines[1].starts_with("newphase=http://"));
    EXPECT_EQ(initLines[3], "version=1.16");
    EXPECT_EQ(initLines[5], "prosha256=" + signedRelease.sha256);
    EXPECT_EQ(initLines[6], "prosignature=" + signedRelease.signature);

    const Outcome newest = query({"newest"});
    ASSERT_EQ(newest.status, 0) << newest.err;
    const auto [labels, fields] = labelledFields(newest.out);
    // This order gives the value indexes used below their meaning: 0 to 4 are the newest draw's
    // date, number, time, result and seedBase, and 5 to 7 the next draw's date, number and time.
    EXPECT_EQ(labels, (std::vector<std::string>{"最新一期日期", "最新一期序号", "最新一期开奖时间",
                                                "最新一期开奖号码", "最新一期seedBase", "下一期日期",
                                                "下一期序号", "下一期开奖时间"}));
    ASSERT_EQ(fields.size(), 8u);

    const Outcome latest = query({"latest-issue"});
    EXPECT_EQ(latest.status, 0);
    // An issue is the date and the day's number run together: 20170204 and 053 give 20170204053.
    EXPECT_EQ(latest.out, fields[0] + fields[1] + "\n");

    const Outcome recent = query({"recent", "3"});
    ASSERT_EQ(recent.status, 0) << recent.err;
    const auto rows = lines(recent.out);
    ASSERT_EQ(rows.size(), 3u);
    // Rows come newest first, and a row is the first five values of newest joined by the
    // separator. Both runs must see the same newest draw for this to hold.
    EXPECT_EQ(rows[0],
              fields[0] + "|+|" + fields[1] + "|+|" + fields[2] + "|+|" + fields[3] + "|+|" + fields[4]);

    // Turns the date of newest into the form the day command takes: 20170204 becomes 2017-02-04.
    const std::string day =
        fields[0].substr(0, 4) + "-" + fields[0].substr(4, 2) + "-" + fields[0].substr(6, 2);
    const Outcome ofDay = query({"day", day});
    ASSERT_EQ(ofDay.status, 0) << ofDay.err;
    EXPECT_EQ(lines(ofDay.out).front(), rows[0]);

    // Without --deploy the settings come from $SSC_DEPLOY.
    const Outcome fromEnvironment =
        drawQuery({"--init-url", server.baseUrl() + "/appinit.php", "latest-issue"},
                  "SSC_DEPLOY=" + quoted(server.deployPath()));
    EXPECT_EQ(fromEnvironment.status, 0) << fromEnvironment.err;
    EXPECT_EQ(fromEnvironment.out, latest.out);
}

TEST(DrawQuery, ReportsFailuresOnStandardError) {
    // Makes the server refuse init with code 5 and the text X, both of which must come back in the
    // message.
    ServerProcess server(testsupport::quietServer({"--fault", "init-refuse=5:X"}));
    const Outcome refused =
        drawQuery({"--deploy", server.deployPath(), "--init-url", server.baseUrl() + "/", "init"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "draw-query：初始化连接服务器失败！：X 错误代码：5\n  " + server.baseUrl() +
                               "/：X 错误代码：5\n");

    // No server there: the address asked and the transport's cause.
    const std::string nobody = "http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/";
    // The settings are still those of a running server, so only the address can make this run
    // fail.
    const Outcome unanswered = drawQuery({"--deploy", server.deployPath(), "--init-url", nobody, "newest"});
    EXPECT_EQ(unanswered.status, 1);
    EXPECT_EQ(unanswered.err, "draw-query：初始化连接服务器失败！：服务器访问失败! 错误代码：9999\n  " +
                                  nobody + "：连接被拒绝\n");

    // No deploy.ini is written into this directory, so the tool is given a path that does not
    // exist and must name it.
    testsupport::TempDir directory;
    const Outcome noSettings = drawQuery({"--deploy", directory.file("deploy.ini"), "newest"});
    EXPECT_EQ(noSettings.status, 1);
    EXPECT_NE(noSettings.err.find(directory.file("deploy.ini")), std::string::npos) << noSettings.err;
}

// The server and the tool read one deploy.ini: both draw and count by its timetable of 59 a day.
TEST(DrawQuery, ShowsTheDrawsOfTheDeploymentsTimetable) {
    testsupport::ServerOptions options = testsupport::quietServer();
    // The first span is 160 minutes, 8 steps of 20 and so 9 draws; the second is 980 minutes, 49
    // steps and 50 draws. Together they make 59.
    options.lotteryTimetable = "00:30-03:10/20,07:30-23:50/20";
    ServerProcess server(options);
    const Outcome newest =
        drawQuery({"--deploy", server.deployPath(), "--init-url", server.baseUrl() + "/", "newest"});
    ASSERT_EQ(newest.status, 0) << newest.err;
    const auto fields = labelledFields(newest.out).second;
    ASSERT_EQ(fields.size(), 8u);
    // The demonstration pace starts with today whole: its last issue now, the next day's first next.
    EXPECT_EQ(fields[1], "059");
    EXPECT_EQ(fields[6], "001");
    // Both dates are eight digits, year first, so comparing them as text compares them as dates.
    EXPECT_GT(fields[5], fields[0]);

    const Outcome day =
        drawQuery({"--deploy", server.deployPath(), "--init-url", server.baseUrl() + "/", "day",
                   fields[0].substr(0, 4) + "-" + fields[0].substr(4, 2) + "-" + fields[0].substr(6, 2)});
    ASSERT_EQ(day.status, 0) << day.err;
    const auto rows = lines(day.out);
    ASSERT_EQ(rows.size(), 59u);
    EXPECT_TRUE(rows.back().starts_with(fields[0] + "|+|001|+|")) << rows.back();
}

TEST(DrawQuery, RefusesABadTimetableBeforeAskingTheServer) {
    testsupport::TempDir directory;
    net::DeploySettings settings = testsupport::usableDeploySettings();
    // The span is 720 minutes, and steps of 7 reach 714 and then 721, so none lands on 22:00.
    settings.lotteryTimetable = "10:00-22:00/7";
    const std::string deploy = testsupport::writeDeployFile(directory.file("deploy.ini"), settings);
    const Outcome refused = drawQuery({"--deploy", deploy, "--init-url", "http://127.0.0.1:9/", "newest"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(deploy), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("lotteryTimetable"), std::string::npos) << refused.err;
    // A failed connection puts this word into the message, as the refused and unanswered runs
    // above show.
    EXPECT_EQ(refused.err.find("初始化"), std::string::npos) << refused.err; // no connection tried
}

TEST(DrawQuery, NamesWhatIsWrongWithTheCommand) {
    const Outcome help = drawQuery({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("用法：draw-query")) << help.out;
    const Outcome version = drawQuery({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("draw-query ")) << version.out;

    // No case gives settings or an address, so each message has to come from checking the
    // arguments alone. The counts 0 and 2001 lie just outside the range; 2017-2-4 has the wrong
    // shape, while 2017-02-30 has the right one but is no calendar day.
    const std::pair<std::vector<std::string>, std::string> wrong[] = {
        {{}, "缺少命令：init、newest、recent N、day YYYY-MM-DD 或 latest-issue"},
        {{"xyz"}, "未知命令：xyz"},
        {{"recent"}, "recent 需要 1 到 2000 之间的期数"},
        {{"recent", "0"}, "recent 需要 1 到 2000 之间的期数：0"},
        {{"recent", "2001"}, "recent 需要 1 到 2000 之间的期数：2001"},
        {{"recent", "x"}, "recent 需要 1 到 2000 之间的期数：x"},
        {{"init", "extra"}, "无法识别的参数：extra"},
        {{"day"}, "day 需要一个日期 YYYY-MM-DD"},
        {{"day", "2017-2-4"}, "日期无效：2017-2-4"},
        {{"day", "2027-13-45"}, "日期无效：2027-13-45"},
        {{"day", "2017-02-30"}, "日期无效：2017-02-30"},
        {{"--deploy"}, "选项 --deploy 缺少取值"},
        {{"--verbose", "init"}, "无法识别的选项：--verbose"},
    };
    for (const auto& [args, message] : wrong) {
        const Outcome outcome = drawQuery(args);
        EXPECT_EQ(outcome.status, 2) << testing::PrintToString(args);
        EXPECT_EQ(outcome.err, "draw-query：" + message + "\n（draw-query --help 显示用法）\n");
    }
}

} // namespace
