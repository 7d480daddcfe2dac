// The cluster's front as deploy/cluster writes it: a configuration HAProxy accepts as it stands.

#include "tests/support/child_process.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The script's standard output becomes haproxy.cfg, and a second child then has HAProxy parse that
// same file with -c, which checks a configuration without serving it.
TEST(ClusterFront, HaproxyAcceptsTheConfigurationWrittenWithoutWarnings) {
    testsupport::TempDir directory;
    const testsupport::ChildOutput written{directory.file("haproxy.cfg"), directory.file("write-errors")};
    testsupport::ChildProcess writer(testsupport::sourcePath("deploy/cluster/write-haproxy-cfg.sh"),
                                     {"--maxconn", "9000", "--source", "127.0.0.2", "127.0.0.1:19500",
                                      "127.0.0.1:19502", "127.0.0.1:19503", "127.0.0.1:19504"},
                                     {}, directory.path().string(), written);
    // The writer must have ended before HAProxy opens its output, or a half-written file could be
    // checked.
    ASSERT_EQ(writer.waitFor(10s), 0) << testsupport::readFile(written.errPath);

    const testsupport::ChildOutput checked{directory.file("out"), directory.file("err")};
    testsupport::ChildProcess haproxy("/usr/sbin/haproxy", {"-c", "-f", written.outPath}, {},
                                      directory.path().string(), checked);
    ASSERT_EQ(haproxy.waitFor(30s), 0) << testsupport::readFile(checked.errPath);
    // HAProxy can print warnings and still exit with 0, so both its streams are searched as well.
    const std::string said = testsupport::readFile(checked.outPath) + testsupport::readFile(checked.errPath);
    EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
    // A valid file could still lack a replica, so the last of the four addresses is looked up by
    // name.
    EXPECT_NE(testsupport::readFile(written.outPath).find("server replica-3 127.0.0.1:19504 check"),
              std::string::npos);
}

} // namespace
