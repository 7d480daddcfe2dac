// The release-sign program, run as the operator runs it.
#include "signing/release_signature.h"
#include "tests/support/child_process.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"
#include "text/digest.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

// What one run left behind. The tests tell three statuses apart: 0 for success, 1 for work that
// was refused or failed, 2 for arguments the tool will not act on. The value -1 means that no exit
// status was obtained.
struct ToolRun {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

class ReleaseSignTool : public ::testing::Test {
protected:
    // Runs the tool in the temporary directory and waits up to 20 seconds. Both output files are
    // read back before returning, because the next run uses the same two names.
    ToolRun run(const std::vector<std::string>& arguments) {
        const testsupport::ChildOutput output{dir.file("out.txt"), dir.file("err.txt")};
        testsupport::ChildProcess tool(testsupport::programPath("release-sign"), arguments, {},
                                       dir.path().string(), output);
        const auto status = tool.waitFor(std::chrono::seconds(20));
        return {status.value_or(-1), readFile(output.outPath), readFile(output.errPath)};
    }

    // The setup is here and not in a constructor because ASSERT_EQ returns from the function it is
    // in, which a constructor does not allow. If keygen fails, the test body is not run.
    void SetUp() override {
        writeFile(release, std::string(70'000, 'r'));
        ASSERT_EQ(run({"keygen", privateKey, publicKey}).exitStatus, 0);
    }

    // Must stay the first member: the paths below are built from it, and members are initialised
    // in the order they are declared.
    testsupport::TempDir dir;
    std::string release = dir.file("Tessary平刷个位大小");
    std::string privateKey = dir.file("release-private.pem");
    std::string publicKey = dir.file("release-public.pem");
};

TEST_F(ReleaseSignTool, KeygenSignAndVerify) {
    struct stat info {};
    ASSERT_EQ(::stat(privateKey.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(signing::publicKeyOf(readFile(privateKey)), readFile(publicKey));

    const ToolRun signedRun = run({"sign", release, "--version", "1.16", "--key", privateKey});
    ASSERT_EQ(signedRun.exitStatus, 0) << signedRun.err;
    // One line, the form the server announces; a signature over the file's statement.
    const std::string text = readFile(release + ".sig");
    ASSERT_TRUE(text.ends_with("\n"));
    const auto signature = signing::parseSignatureText(text.substr(0, text.size() - 1));
    ASSERT_TRUE(signature);
    const signing::ReleaseStatement statement{"Tessary平刷个位大小", "1.16", 70'000,
                                              text::sha256HexOfFile(release)};
    EXPECT_TRUE(signing::verifyStatement(readFile(publicKey), statement, *signature));

    const ToolRun verified = run({"verify", release, "--version", "1.16", "--key", publicKey});
    EXPECT_EQ(verified.exitStatus, 0) << verified.err;
    EXPECT_TRUE(verified.out.starts_with("签名正确：Tessary平刷个位大小 1.16，70000 字节")) << verified.out;

    // --app and --output name another application and another signature file.
    ASSERT_EQ(run({"sign", release, "--version", "2", "--key", privateKey, "--app", "别的程序", "--output",
                   dir.file("other.sig")})
                  .exitStatus,
              0);
    EXPECT_EQ(run({"verify", release, "--version", "2", "--key", publicKey, "--app", "别的程序",
                   "--signature", dir.file("other.sig")})
                  .exitStatus,
              0);
}

TEST_F(ReleaseSignTool, VerifyRefusesEverythingTheSignatureDoesNotVouchFor) {
    ASSERT_EQ(run({"sign", release, "--version", "1.16", "--key", privateKey}).exitStatus, 0);
    ASSERT_EQ(run({"keygen", dir.file("other-private.pem"), dir.file("other-public.pem")}).exitStatus, 0);
    const std::vector<std::string> good = {"verify", release, "--version", "1.16", "--key", publicKey};
    const auto with = [&](const std::string& option, const std::string& value) {
        std::vector<std::string> arguments = good;
        arguments.insert(arguments.end(), {option, value});
        return arguments;
    };
    const std::vector<std::string> refused[] = {
        {"verify", release, "--version", "1.14", "--key", publicKey},
        {"verify", release, "--version", "1.16", "--key", dir.file("other-public.pem")},
        with("--app", "别的程序"),
    };
    for (const auto& arguments : refused) {
        const ToolRun result = run(arguments);
        EXPECT_EQ(result.exitStatus, 1) << ::testing::PrintToString(arguments);
        EXPECT_TRUE(result.err.starts_with("release-sign：签名不对")) << result.err;
    }
    // The same length, other bytes.
    writeFile(release, std::string(69'999, 'r') + "R");
    EXPECT_EQ(run(good).exitStatus, 1);
    // A private key for the public one is refused too.
    EXPECT_EQ(run(with("--key", privateKey)).exitStatus, 1);
}

TEST_F(ReleaseSignTool, NeverOverwritesKeysAndRefusesBadArguments) {
    const std::string before = readFile(privateKey);
    const ToolRun again = run({"keygen", privateKey, dir.file("new-public.pem")});
    EXPECT_EQ(again.exitStatus, 1);
    EXPECT_EQ(readFile(privateKey), before);
    EXPECT_FALSE(fs::exists(dir.file("new-public.pem")));
    // A public key file in the way leaves no private key behind either.
    EXPECT_EQ(run({"keygen", dir.file("new-private.pem"), publicKey}).exitStatus, 1);
    EXPECT_FALSE(fs::exists(dir.file("new-private.pem")));

    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{}, "release-sign：缺少命令：keygen、sign 或 verify"},
        {{"publish"}, "release-sign：未知命令：publish"},
        {{"sign", release, "--key", privateKey}, "release-sign sign：需要 --version V"},
        {{"sign", release, "--version", "1.16 beta", "--key", privateKey}, "版本号只能由数字和点组成"},
        {{"sign", "--version", "1.16", "--key", privateKey}, "release-sign sign：需要发布文件 FILE"},
        {{"verify", release, "--version", "1.16"}, "release-sign verify：需要 --key"},
        {{"sign", release, "--version", "1.16", "--key", privateKey, "--bogus", "x"},
         "release-sign sign：无法识别的选项：--bogus"},
        {{"sign", release, release, "--version", "1.16", "--key", privateKey}, "无法识别的参数：" + release},
        {{"keygen", dir.file("a.pem")}, "release-sign keygen：keygen 需要私钥和公钥两个文件"},
    };
    for (const auto& [arguments, message] : refused) {
        const ToolRun result = run(arguments);
        EXPECT_EQ(result.exitStatus, 2) << ::testing::PrintToString(arguments);
        EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    }
    const ToolRun version = run({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_TRUE(version.out.starts_with("release-sign ")) << version.out;
    const ToolRun help = run({"sign", "--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_TRUE(help.out.starts_with("用法：release-sign sign FILE --version V")) << help.out;
    EXPECT_FALSE(fs::exists(release + ".sig"));
    EXPECT_EQ(run({"sign", dir.file("missing"), "--version", "1.16", "--key", privateKey}).exitStatus, 1);
}

// A signature written over the release or the private key would destroy it: a slip in --output is
// refused, whatever name it reaches the file by.
TEST_F(ReleaseSignTool, TheSignatureNeverReplacesTheReleaseOrTheKey) {
    const std::string releaseBefore = readFile(release);
    const std::string keyBefore = readFile(privateKey);
    fs::create_symlink(privateKey, dir.file("key-link.pem"));
    for (const auto& [output, key] :
         {std::pair{privateKey, privateKey}, {release, privateKey}, {privateKey, dir.file("key-link.pem")}}) {
        const ToolRun refused = run({"sign", release, "--version", "1.16", "--key", key, "--output", output});
        EXPECT_EQ(refused.exitStatus, 2) << output;
        EXPECT_NE(refused.err.find("签名会覆盖发布文件或密钥"), std::string::npos) << refused.err;
    }
    EXPECT_EQ(readFile(release), releaseBefore);
    EXPECT_EQ(readFile(privateKey), keyBefore);

    // A link named as the output is replaced by the signature; the key it pointed at stays.
    const ToolRun throughLink = run(
        {"sign", release, "--version", "1.16", "--key", privateKey, "--output", dir.file("key-link.pem")});
    EXPECT_EQ(throughLink.exitStatus, 0) << throughLink.err;
    EXPECT_EQ(readFile(privateKey), keyBefore);
    EXPECT_FALSE(fs::is_symlink(dir.file("key-link.pem")));
}

} // namespace
