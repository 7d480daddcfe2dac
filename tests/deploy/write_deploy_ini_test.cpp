// packaging/write-deploy-ini.sh, which writes deploy.ini with fresh secrets for run-local.sh, run.sh and
// the server's package: when its writes fail, it leaves neither the file nor a partial one behind.

#include "tests/support/child_process.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Each script is given a folder ($1) and the writer ($2); it writes room.ini while there is room, then
// deploy.ini where every write fails, and prints the second run's status and what the folder holds.
struct FailingWrites {
    const char* name;
    const char* script;
    const char* left; // what the folder holds at the end
    bool ownMountNamespace;
};

const FailingWrites kFailingWrites[] = {
    // A real full disk: a tmpfs of 16 KiB, filled, in a mount namespace of the test's own (nothing is
    // left mounted after it, whatever happens).
    {"FullFileSystem", R"(dir=$1 writer=$2
mount -t tmpfs -o size=16k tmpfs "$dir" || exit 3
"$writer" "$dir/room.ini" || echo "room.ini failed"
head -c 1048576 /dev/zero >"$dir/fill" 2>/dev/null || true
status=0
"$writer" "$dir/deploy.ini" || status=$?
echo "status $status"
ls -A "$dir"
)",
     "fill\nroom.ini\n", true},
    // Where no namespace may be made: no file of the writer's may grow past 0 bytes. Its messages go
    // where no such limit applies, as to a terminal: the limit would stop the shell itself as it tells
    // of the failure, which no full disk does.
    {"FileSizeLimit", R"(dir=$1 writer=$2
"$writer" "$dir/room.ini" || echo "room.ini failed"
status=0
(ulimit -f 0; exec "$writer" "$dir/deploy.ini" 2>/dev/null) || status=$?
echo "status $status"
ls -A "$dir"
)",
     "room.ini\n", false},
};

void PrintTo(const FailingWrites& writes, std::ostream* out) {
    *out << writes.name;
}

class WriteDeployIni : public testing::TestWithParam<FailingWrites> {};

TEST_P(WriteDeployIni, LeavesNoFileBehindWhenItsWritesFail) {
    testsupport::TempDir directory;
    const std::string folder = directory.file("etc");
    std::filesystem::create_directory(folder);
    std::vector<std::string> command = {"-c", GetParam().script, "sh", folder,
                                        testsupport::sourcePath("packaging/write-deploy-ini.sh")};
    std::string program = "/bin/sh";
    if (GetParam().ownMountNamespace) {
        command.insert(command.begin(), {"--user", "--map-root-user", "--mount", "/bin/sh"});
        program = "/usr/bin/unshare";
    }
    const testsupport::ChildOutput said{directory.file("out"), directory.file("err")};
    testsupport::ChildProcess run(program, command, {}, directory.path().string(), said);
    const auto status = run.waitFor(30s);
    ASSERT_TRUE(status.has_value()) << testsupport::readFile(said.errPath);
    if (GetParam().ownMountNamespace && *status != 0) {
        GTEST_SKIP() << "no full file system can be made here (no mount namespace, or no tmpfs in it): "
                     << testsupport::readFile(said.errPath);
    }
    ASSERT_EQ(*status, 0) << testsupport::readFile(said.errPath);

    const std::string out = testsupport::readFile(said.outPath);
    EXPECT_EQ(out.find("room.ini failed"), std::string::npos) << "with room, the file is written\n" << out;
    EXPECT_EQ(out.find("status 0"), std::string::npos) << "the failure is told\n" << out;
    const std::string listing = out.substr(out.find('\n', out.find("status ")) + 1);
    EXPECT_EQ(listing, GetParam().left) << "nothing but what was there: no deploy.ini, no partial file\n"
                                        << testsupport::readFile(said.errPath);
}

INSTANTIATE_TEST_SUITE_P(Writes, WriteDeployIni, testing::ValuesIn(kFailingWrites),
                         [](const testing::TestParamInfo<FailingWrites>& test) {
                             return std::string(test.param.name);
                         });

} // namespace
