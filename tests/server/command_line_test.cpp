// The program's command line: its options, its refusals (exit status 2) and a clean stop on SIGTERM.

#include "clock/clock.h"
#include "server/launch_options.h"
#include "server/lottery_server.h"
#include "tests/server/support/programs.h"
#include "tests/server/support/protocol_client.h"
#include "tests/support/child_process.h"
#include "tests/support/deploy_file.h"
#include "tests/support/paths.h"
#include "tests/support/release_key.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>

namespace {

using server::parseLaunchOptions;

// Bounds how long the SIGTERM test lets the server take to end.
constexpr auto kProgramLimit = std::chrono::seconds(20);

// Starts lottery-server with the arguments; its standard output and error go to the given files.
testsupport::ChildProcess startServer(const std::vector<std::string>& arguments,
                                      const testsupport::TempDir& directory,
                                      const testsupport::ChildOutput& output) {
    return testsupport::ChildProcess(testsupport::programPath("lottery-server"), arguments, {},
                                     directory.path().string(), output);
}

// The parser is called in-process and no server is started. A refused command line gives a result
// that tests false and carries a message, so both results here are asserted before their options
// are read.
TEST(LaunchOptions, DefaultsAndValues) {
    const auto defaults = parseLaunchOptions({}, "/opt/lottery");
    ASSERT_TRUE(defaults) << defaults.error();
    EXPECT_EQ(defaults->listenHost, "127.0.0.1");
    EXPECT_EQ(defaults->listenPort, 19200);
    EXPECT_EQ(defaults->databasePath, "lottery.db");
    // 0 stands for an interval that was not given. It cannot be mistaken for a given one, because
    // --interval 0 is refused.
    EXPECT_EQ(defaults->intervalSeconds, 0);
    EXPECT_FALSE(defaults->testControl);

    // --fault comes twice here, and both faults must end up in the same options: a repeated
    // --fault adds to the earlier one instead of replacing it.
    const auto given = parseLaunchOptions({"--listen", "[::1]:8080", "--interval", "3", "--public-url",
                                           "https://lottery.example/", "--fault", "delay=20", "--fault",
                                           "init-refuse=-3:暂停:服务", "--test-control", "--metrics-listen",
                                           "127.0.0.1:9464"},
                                          "/opt/lottery");
    ASSERT_TRUE(given) << given.error();
    // The brackets only keep the colons of an IPv6 address apart from the port: [::1]:8080 is
    // stored as host ::1 and port 8080. defaultPublicUrl, checked below, has to put them back.
    EXPECT_EQ(given->listenHost, "::1");
    EXPECT_EQ(given->listenPort, 8080);
    EXPECT_EQ(given->intervalSeconds, 3);
    // The slash at the end of the given URL is dropped.
    EXPECT_EQ(given->publicUrl, "https://lottery.example");
    EXPECT_EQ(given->faults.delayMs, 20);
    EXPECT_EQ(given->faults.initRefuseCode, -3);
    // Only the first colon separates code from message: -3:暂停:服务 gives the code -3 and keeps the
    // second colon in the text.
    EXPECT_EQ(given->faults.initRefuseMessage, "暂停:服务");
    EXPECT_TRUE(given->testControl);
    EXPECT_EQ(given->metricsHost, "127.0.0.1");
    EXPECT_EQ(given->metricsPort, 9464);
    // An empty host is how the options show that --metrics-listen was not given.
    EXPECT_TRUE(defaults->metricsHost.empty());
    EXPECT_EQ(server::defaultPublicUrl("::1", 8080), "http://[::1]:8080");
}

TEST(LaunchOptions, RefusesWhatItCannotUse) {
    // Among the address cases, 19200 has no host, 70000 is above the highest port 65535, ::1:80
    // lacks the brackets that would mark off its port, and :9464 has an empty host. Among the
    // faults, delay needs a value, cut takes none, and init-refuse=5 has a code but no message. A
    // release version without its file is refused, and so is the file without its version.
    const std::vector<std::vector<std::string>> cases = {
        {"--listen", "19200"},
        {"--listen", "127.0.0.1:70000"},
        {"--listen", "::1:80"},
        {"--interval", "0"},
        {"--interval", "ten"},
        {"--fault", "nosuch"},
        {"--fault", "delay"},
        {"--fault", "delay=-1"},
        {"--fault", "cut=1"},
        {"--fault", "init-refuse=5"},
        {"--fault", "release-slow=0"},
        {"--release-version", "1.16"},
        {"--release-file", "x"},
        {"--release-version", "1 16", "--release-file", "x"},
        {"--release-signature", "x.sig"},
        {"--public-url", "ftp://x"},
        {"--metrics-listen", ":9464"},
        {"--db"},
        {"--bogus", "1"},
        {"extra"},
    };
    for (const auto& arguments : cases) {
        const auto parse = parseLaunchOptions(arguments, "/opt/lottery");
        ASSERT_FALSE(parse) << arguments.front();
        EXPECT_FALSE(parse.error().empty()) << arguments.front();
    }
}

// The refusals every program of the project words alike, with the option or the word named.
TEST(LaunchOptions, NamesWhatIsWrongInTheWordsOfEveryProgram) {
    // The messages are compared whole, so a change of wording in the parser must be made here too.
    // A switch takes no value, so --test-control=1 is reported as one unknown word. An option that
    // does take a value may be joined to it by an equals sign: --listen=19200 is split, and only
    // the value 19200 is quoted at the end of the message.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--helpp"}, "无法识别的选项：--helpp"},
        {{"--test-control=1"}, "无法识别的选项：--test-control=1"},
        {{"--listen", "127.0.0.1:80", "--db"}, "选项 --db 缺少取值"},
        {{"--interval", "ten"}, "--interval 的取值应为 1 到 86400 之间的秒数：ten"},
        {{"--listen=19200"}, "--listen 的取值应为 地址:端口，例如 127.0.0.1:19200：19200"},
        {{"--fault", "nosuch"}, "未知的故障：nosuch"},
        {{"--public-url", "ftp://x"}, "--public-url 应以 http:// 或 https:// 开头：ftp://x"},
        {{"extra"}, "无法识别的参数：extra"},
    };
    for (const auto& [arguments, message] : cases) {
        const auto parse = parseLaunchOptions(arguments, "/opt");
        ASSERT_FALSE(parse) << testing::PrintToString(arguments);
        EXPECT_EQ(parse.error(), message);
    }
    // The double hyphen ends the options, so --help after it is a plain word. Plain words are
    // refused, as extra is above, and the parse fails instead of asking for help.
    const auto equals = parseLaunchOptions({"--listen=[::1]:8080", "--", "--help"}, "/opt");
    EXPECT_FALSE(equals) << "after -- a word is no option";
    // Asking for help is a successful parse with a flag set, even after other options, so the
    // caller has to look at showHelp itself.
    const auto help = parseLaunchOptions({"--interval", "3", "-h"}, "/opt");
    ASSERT_TRUE(help) << help.error();
    EXPECT_TRUE(help->showHelp);
    EXPECT_TRUE(parseLaunchOptions({"--version"}, "/opt")->showVersion);
}

TEST(LaunchOptions, SourcesAndTheRelaysTestTiming) {
    using server::DrawSourceKind;
    // The kind follows from the value of --source: no option means Generate, the word none means
    // None, and an http or https URL means Relay.
    EXPECT_EQ(parseLaunchOptions({}, "/opt")->source.kind, DrawSourceKind::Generate);
    EXPECT_EQ(parseLaunchOptions({"--source", "none"}, "/opt")->source.kind, DrawSourceKind::None);
    const auto relay = parseLaunchOptions({"--source", "https://feed.example/cqssc.json?rows=20",
                                           "--test-control", "--relay-timing", "50,200,1000"},
                                          "/opt");
    ASSERT_TRUE(relay) << relay.error();
    EXPECT_EQ(relay->source.kind, DrawSourceKind::Relay);
    // The URL is kept whole, with its query, as the only entry of the list.
    EXPECT_EQ(relay->source.urls, std::vector<std::string>{"https://feed.example/cqssc.json?rows=20"});
    // The three numbers are milliseconds and are taken by position: 50 for askEveryMs, 200 for
    // mostEveryMs and 1000 for timeoutMs. Swapping two of them would still parse, so each field is
    // checked.
    EXPECT_EQ(relay->relayTiming.askEveryMs, 50);
    EXPECT_EQ(relay->relayTiming.mostEveryMs, 200);
    EXPECT_EQ(relay->relayTiming.timeoutMs, 1000);
    // A relay started without --relay-timing keeps the default timeout of ten seconds.
    EXPECT_EQ(parseLaunchOptions({"--source", "http://x/feed.json"}, "/opt")->relayTiming.timeoutMs, 10'000);
    EXPECT_EQ(parseLaunchOptions({}, "/opt")->store.busyTimeoutMs, 5000);
    EXPECT_EQ(parseLaunchOptions({"--test-control", "--store-wait", "300"}, "/opt")->store.busyTimeoutMs,
              300);
    EXPECT_EQ(parseLaunchOptions({}, "/opt")->tickMs, 500);
    EXPECT_EQ(parseLaunchOptions({}, "/opt")->panelPollMs, 1000);
    const auto quick = parseLaunchOptions({"--test-control", "--tick", "20", "--panel-poll", "50"}, "/opt");
    ASSERT_TRUE(quick) << quick.error();
    EXPECT_EQ(quick->tickMs, 20);
    EXPECT_EQ(quick->panelPollMs, 50);

    // Each test-only option appears without --test-control, where it must be refused although its
    // value is good, and again with it but with a bad value, such as 0, x, or two or four numbers
    // where three are needed. An interval cannot be combined with the source none, and relay
    // timing needs a relay.
    const std::vector<std::vector<std::string>> wrong = {
        {"--source", "relay"},
        {"--source", "ftp://x/feed.json"},
        {"--source", "none", "--interval", "3"},
        {"--source", "http://x/feed.json", "--relay-timing", "50,200,1000"}, // tests only
        {"--test-control", "--relay-timing", "50,200,1000"},                 // no relay
        {"--source", "http://x/f", "--test-control", "--relay-timing", "50,200"},
        {"--source", "http://x/f", "--test-control", "--relay-timing", "50,200,0"},
        {"--source", "http://x/f", "--test-control", "--relay-timing", "50,200,1000,4"},
        {"--store-wait", "300"}, // tests only
        {"--test-control", "--store-wait", "0"},
        {"--tick", "20"}, // tests only
        {"--test-control", "--tick", "0"},
        {"--panel-poll", "50"}, // tests only
        {"--test-control", "--panel-poll", "x"},
    };
    for (const auto& arguments : wrong) {
        const auto parse = parseLaunchOptions(arguments, "/opt");
        ASSERT_FALSE(parse) << testing::PrintToString(arguments);
        EXPECT_FALSE(parse.error().empty()) << testing::PrintToString(arguments);
    }
}

TEST(LaunchOptions, SeveralSourcesAgreementMadeUpDrawsAndLateness) {
    const auto one = parseLaunchOptions({"--source", "http://a/f"}, "/opt");
    ASSERT_TRUE(one) << one.error();
    // With a single source the default has to be 1, since asking for two would be more than the
    // sources there are.
    EXPECT_EQ(one->source.agree, 1);
    EXPECT_FALSE(one->source.acceptGenerated);
    EXPECT_EQ(one->lateAfterSeconds, 300);

    const auto three = parseLaunchOptions({"--source", "http://a/f", "--source", "https://b/f", "--source",
                                           "http://c/f", "--accept-generated", "--late-after", "90"},
                                          "/opt");
    ASSERT_TRUE(three) << three.error();
    EXPECT_EQ(three->source.kind, server::DrawSourceKind::Relay);
    // The sources keep the order in which they were given.
    EXPECT_EQ(three->source.urls, (std::vector<std::string>{"http://a/f", "https://b/f", "http://c/f"}));
    EXPECT_EQ(three->source.agree, 2) << "two of several by default";
    EXPECT_TRUE(three->source.acceptGenerated);
    EXPECT_EQ(three->lateAfterSeconds, 90);
    // An explicit --agree 1 wins over the default of 2 that two sources would otherwise get.
    EXPECT_EQ(parseLaunchOptions({"--source", "http://a/f", "--source", "http://b/f", "--agree", "1"}, "/opt")
                  ->source.agree,
              1);

    // The agreement must lie between 1 and the number of sources, so 2 is refused for one source
    // and 0 for two. The two URLs that differ only in rows=20 and rows=2000 count as one upstream:
    // as whole strings they differ, so the comparison must leave the query out. Otherwise one feed
    // could agree with itself.
    const std::vector<std::vector<std::string>> wrong = {
        {"--source", "http://a/f", "--agree", "2"}, // more than the sources
        {"--source", "http://a/f", "--source", "http://b/f", "--agree", "0"},
        {"--agree", "1"},                                                       // no relay
        {"--source", "http://a/f?rows=20", "--source", "http://a/f?rows=2000"}, // one upstream twice
        {"--accept-generated"},                                                 // no relay
        {"--source", "generate", "--source", "http://a/f"},                     // both kinds
        {"--source", "none", "--source", "none"},
        {"--late-after", "0"},
        {"--late-after", "soon"},
    };
    for (const auto& arguments : wrong) {
        const auto parse = parseLaunchOptions(arguments, "/opt");
        ASSERT_FALSE(parse) << testing::PrintToString(arguments);
        EXPECT_FALSE(parse.error().empty()) << testing::PrintToString(arguments);
    }
}

// These starts run the real program, because most of their faults show only once files are read,
// the database is opened or the address is bound, which parsing alone does not reach.
TEST(LotteryServerProgram, ExitsWithStatusTwoAndAReasonForBadStarts) {
    testsupport::TempDir directory;
    const std::string deploy = testsupport::writeDeployFile(directory.file("deploy.ini"));
    testsupport::writeFile(directory.file("bad.ini"), "[deploy]\nanswerFactor=7\n");
    // The file exists and has content but is no database, so opening it must fail, where a missing
    // path would not do: the last case starts from one.
    testsupport::writeFile(directory.file("not.db"), std::string(4096, 'x'));
    const std::string release = directory.file("release");
    testsupport::writeFile(release, "new client");
    testsupport::writeFile(directory.file("not.sig"), "signed, the operator\n");
    // A signature of another file: the length it vouches for is not the release's.
    testsupport::writeFile(
        directory.file("other.sig"),
        testsupport::signRelease(testsupport::testKeyPair().privatePem, "other", "1.16").signature);
    // The list ends with --release-signature still waiting for its value. signedBy copies it and
    // appends a path, so the three signature cases differ in nothing else.
    const std::vector<std::string> withRelease = {"--deploy",       deploy,  "--release-version",  "1.16",
                                                  "--release-file", release, "--release-signature"};
    const auto signedBy = [&](const std::string& signature) {
        std::vector<std::string> arguments = withRelease;
        arguments.push_back(signature);
        return arguments;
    };
    // Each case built on the good deploy file has one thing wrong, so its refusal can have only
    // that cause. The not.db case listens on port 0, which the system can fill, and leaves the
    // database to blame. The last case has a fresh database but an address from a range reserved
    // for documentation, which this machine should not own, so binding fails.
    const std::vector<std::vector<std::string>> cases = {
        {"--no-such-option"},
        {"--helpp"},
        {"--deploy", directory.file("missing.ini")},
        {"--deploy", directory.file("bad.ini")},
        {"--deploy", deploy, "--release-version", "1.16", "--release-file", directory.file("missing")},
        signedBy(directory.file("missing.sig")),
        signedBy(directory.file("not.sig")),
        signedBy(directory.file("other.sig")),
        {"--deploy", deploy, "--db", directory.file("not.db"), "--listen", "127.0.0.1:0"},
        {"--deploy", deploy, "--db", directory.file("a.db"), "--listen", "203.0.113.1:19200"},
    };
    for (const auto& arguments : cases) {
        const servertest::ProgramRun run = servertest::runProgram("lottery-server", arguments);
        // The last argument labels a failure because it is the word that varies between cases
        // sharing the same beginning.
        EXPECT_EQ(run.status, 2) << arguments.back();
        EXPECT_NE(run.err.find("lottery-server："), std::string::npos) << arguments.back();
    }
}

TEST(LotteryServerProgram, RefusesABadTimetableNamingTheSetting) {
    testsupport::TempDir directory;
    net::DeploySettings settings = testsupport::usableDeploySettings();
    // The two spans overlap from 21:00 to 22:00. All other settings come from the usable set, so
    // the timetable is the only thing to refuse.
    settings.lotteryTimetable = "10:00-22:00/10,21:00-23:00/10";
    const std::string deploy = testsupport::writeDeployFile(directory.file("deploy.ini"), settings);
    const std::string database = directory.file("lottery.db");
    const servertest::ProgramRun run = servertest::runProgram(
        "lottery-server", {"--deploy", deploy, "--db", database, "--listen", "127.0.0.1:0"});
    EXPECT_EQ(run.status, 2);
    const std::string& said = run.err;
    // The operator has to learn which file to open and which setting to change, so both names must
    // be in the message.
    EXPECT_NE(said.find(deploy), std::string::npos) << said;
    EXPECT_NE(said.find("lotteryTimetable"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(database)); // refused before anything was done
}

TEST(LotteryServerProgram, AnnouncesItselfAndStopsCleanlyOnSigterm) {
    testsupport::TempDir directory;
    const std::string deploy = testsupport::writeDeployFile(directory.file("deploy.ini"));
    const std::string output = directory.file("out.txt");
    // Port 0 lets the system choose a free port, so parallel runs do not collide. The interval of
    // 86400 seconds is the longest accepted, which makes it very unlikely that a draw falls
    // between the start line and the request below and changes the issue they are compared by.
    auto program = startServer({"--deploy", deploy, "--db", directory.file("lottery.db"), "--listen",
                                "127.0.0.1:0", "--interval", "86400"},
                               directory, {.outPath = output});
    // The start line names the address, with the port the system picked.
    const std::string marker = "http://127.0.0.1:";
    std::string line;
    // Waiting for the newline, not just for some output, makes sure the port is not read from a
    // half-written line.
    testsupport::waitUntil([&] {
        line = testsupport::readFile(output);
        return line.find('\n') != std::string::npos;
    });
    const size_t at = line.find(marker);
    ASSERT_NE(at, std::string::npos) << line;
    // stoi stops at the first character that is not a digit, so whatever follows the port on the
    // line does no harm.
    const int port = std::stoi(line.substr(at + marker.size()));
    const std::string issue = servertest::getRaw(port, "/newphase").body;
    EXPECT_EQ(issue.size(), 11u);
    // The issue in the start line must be the one the running server gives out.
    EXPECT_NE(line.find(issue), std::string::npos);

    EXPECT_EQ(program.stop(kProgramLimit), 0);
}

// A stop signal can come between binding and serving; it must still end the serving.
TEST(LotteryServerStop, AStopBeforeServingIsNotLost) {
    testsupport::TempDir directory;
    server::LaunchOptions options;
    options.listenPort = 0;
    options.databasePath = directory.file("lottery.db");
    options.intervalSeconds = 5;
    // The lottery is declared before the server that uses it, so it is destroyed after it.
    auto lottery = server::Lottery::open(options.databasePath, {.making = {.intervalSeconds = 5}},
                                         clocks::systemClock());
    ASSERT_TRUE(lottery) << lottery.error();
    server::LotteryServer httpServer(options, net::DeploySettings{.fixedKey = "abcdefghijklmno"}, **lottery,
                                     nullptr);
    const auto bound = httpServer.bind();
    ASSERT_TRUE(bound) << bound.error();

    // The order is the point of the test: stop comes after bind but before run, so run has to
    // notice a request made before it began.
    httpServer.stop();
    // run would block this thread if the stop were lost, so it gets its own and the wait has a
    // limit. The future is declared after the server, and its destructor waits for the thread, so
    // run cannot outlive httpServer.
    auto served = std::async(std::launch::async, [&] { httpServer.run(); });
    ASSERT_EQ(served.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(LotteryServerProgram, HelpNamesEveryOptionAndFault) {
    const std::string help = server::usageText();
    for (const char* word : {"--listen",
                             "--deploy",
                             "--db",
                             "--interval",
                             "--release-version",
                             "--release-file",
                             "--release-signature",
                             "--public-url",
                             "--test-control",
                             "--fault",
                             "init-refuse",
                             "release-slow",
                             "--source",
                             "--relay-timing",
                             "--store-wait",
                             "--tick",
                             "--panel-poll",
                             "/feed.json",
                             "lottery-server import",
                             "--metrics-listen",
                             "--agree",
                             "--accept-generated",
                             "--late-after",
                             "lottery-server correct",
                             "/disputes.json"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
    // The test-only options stand apart, after the operator's.
    EXPECT_GT(help.find("--test-control"), help.find("测试用的选项"));
    // find gives the first occurrence, so the order in the text is compared by position. If the
    // heading were missing, find would return npos, the largest value, and the comparison before
    // this one would fail.
    EXPECT_LT(help.find("--metrics-listen"), help.find("测试用的选项"));

    const servertest::ProgramRun run = servertest::runProgram("lottery-server", {"--help"});
    EXPECT_EQ(run.status, 0);
    // The program's whole output must equal the text, so nothing else may be printed to standard
    // output along with the help.
    EXPECT_EQ(run.out, help);
    const servertest::ProgramRun version = servertest::runProgram("lottery-server", {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, server::versionText());
    EXPECT_TRUE(version.out.starts_with("lottery-server ")) << version.out;
    const servertest::ProgramRun misspelt = servertest::runProgram("lottery-server", {"--helpp"});
    EXPECT_EQ(misspelt.status, 2);
    // The refusal goes to standard error as exactly two lines, the reason and a pointer to --help,
    // without the full usage text.
    EXPECT_EQ(misspelt.err, "lottery-server：无法识别的选项：--helpp\n（lottery-server --help 显示用法）\n");
}

} // namespace
