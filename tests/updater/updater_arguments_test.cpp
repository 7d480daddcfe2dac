/*
 * Checks how the updater reads its command line and derives its two paths: parseArguments() turns
 * a list of strings into named fields or refuses it, and updaterPaths() joins the directory with
 * the client's name and with a digest of that name.
 */
#include "text/digest.h"
#include "text/encoding.h"
#include "updater/updater_arguments.h"

#include <gtest/gtest.h>

namespace updater {
namespace {

using Arguments = std::vector<std::string>;

TEST(UpdaterArguments, FiveToSevenAreUsedFewerAreRefused) {
    EXPECT_FALSE(parseArguments({}));
    EXPECT_FALSE(parseArguments({"app", "1.15", "1.16", "http://h/f"}));

    const auto five = parseArguments({"app", "1.15", "1.16", "http://h/f", "client"});
    ASSERT_TRUE(five);
    EXPECT_EQ(five->appName, "app");
    EXPECT_EQ(five->currentVersion, "1.15");
    EXPECT_EQ(five->newVersion, "1.16");
    EXPECT_EQ(five->downloadUrl, "http://h/f");
    EXPECT_EQ(five->exeFileName, "client");
    EXPECT_EQ(five->expectedSha256, "");
    EXPECT_EQ(five->signature, "");

    // The digest is taken as it stands: abc is no SHA-256, yet parsing succeeds, and its form is
    // judged later by the job.
    const auto six = parseArguments({"app", "1.15", "1.16", "http://h/f", "client", "abc"});
    ASSERT_TRUE(six);
    EXPECT_EQ(six->expectedSha256, "abc");
    EXPECT_EQ(six->signature, "");

    const auto eight =
        parseArguments({"app", "1.15", "1.16", "http://h/f", "client", "abc", "ed25519:1:00", "ignored"});
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight->expectedSha256, "abc");
    EXPECT_EQ(eight->signature, "ed25519:1:00");
}

TEST(UpdaterArguments, TheFileNameMustStayInTheUpdatersDirectory) {
    // An empty name, the two dot names and anything with a slash would lead to the directory
    // itself or out of it.
    for (const std::string name : {"", ".", "..", "../client", "/usr/bin/env", "sub/client"}) {
        EXPECT_FALSE(parseArguments({"app", "1.15", "1.16", "http://h/f", name})) << name;
    }
    EXPECT_TRUE(parseArguments({"app", "1.15", "1.16", "http://h/f", "Tessary平刷个位大小"}));
}

TEST(UpdaterArguments, TempPathIsTheMd5OfTheGbkFileName) {
    const std::string name = "Tessary平刷个位大小";
    const UpdaterPaths paths = updaterPaths("/opt/ssc", name);
    EXPECT_EQ(paths.targetPath, "/opt/ssc/" + name);
    // The GBK bytes, not the UTF-8 ones: the same client name gives the same file on every platform.
    EXPECT_EQ(paths.tempPath, "/opt/ssc/" + text::md5Hex(text::utf8ToGbk(name)));
    // Guards the check above: if both encodings gave the same bytes, it would pass with either of
    // them.
    EXPECT_NE(text::md5Hex(text::utf8ToGbk(name)), text::md5Hex(name));
    // ASCII letters have the same bytes in GBK and UTF-8, so no conversion is needed for the
    // expected value.
    EXPECT_EQ(updaterPaths("/d", "client.exe").tempPath, "/d/" + text::md5Hex("client.exe"));
}

} // namespace
} // namespace updater
