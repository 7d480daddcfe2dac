// The cluster's front as deploy/cluster writes it: a configuration HAProxy accepts as it stands, and
// one that keeps serving when every replica is late at once.

#include "clock/clock.h"
#include "tests/server/support/protocol_client.h"
#include "tests/server/support/scrape.h"
#include "tests/support/child_process.h"
#include "tests/support/deploy_file.h"
#include "tests/support/paths.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(ClusterFront, HaproxyAcceptsTheConfigurationWrittenWithoutWarnings) {
    testsupport::TempDir directory;
    const testsupport::ChildOutput written{directory.file("haproxy.cfg"), directory.file("write-errors")};
    testsupport::ChildProcess writer(testsupport::sourcePath("deploy/cluster/write-haproxy-cfg.sh"),
                                     {"--maxconn", "9000", "--source", "127.0.0.2", "127.0.0.1:19500",
                                      "127.0.0.1:19502", "127.0.0.1:19503", "127.0.0.1:19504"},
                                     {}, directory.path().string(), written);
    ASSERT_EQ(writer.waitFor(10s), 0) << testsupport::readFile(written.errPath);

    const testsupport::ChildOutput checked{directory.file("out"), directory.file("err")};
    testsupport::ChildProcess haproxy("/usr/sbin/haproxy", {"-c", "-f", written.outPath}, {},
                                      directory.path().string(), checked);
    ASSERT_EQ(haproxy.waitFor(30s), 0) << testsupport::readFile(checked.errPath);
    const std::string said = testsupport::readFile(checked.outPath) + testsupport::readFile(checked.errPath);
    EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
    EXPECT_NE(testsupport::readFile(written.outPath).find("server replica-3 127.0.0.1:19504 check"),
              std::string::npos);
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
    const testsupport::ChildOutput written{directory.file("haproxy.cfg"), directory.file("write-errors")};
    testsupport::ChildProcess writer(testsupport::sourcePath("deploy/cluster/write-haproxy-cfg.sh"),
                                     arguments, {}, directory.path().string(), written);
    ASSERT_EQ(writer.waitFor(10s), 0) << testsupport::readFile(written.errPath);

    const testsupport::ChildOutput said{directory.file("out"), directory.file("err")};
    testsupport::ChildProcess front("/usr/sbin/haproxy", {"-db", "-f", written.outPath}, {},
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

} // namespace
