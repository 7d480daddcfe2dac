/*
 * Checks how deploy.ini is found and read. The fixture writes a text to a file in its own
 * temporary folder and loads it back, so the tests can compare the settings, or the error, with
 * what was written. The path tests go through SSC_DEPLOY, which belongs to the whole process, so
 * they unset it again before they end.
 */
#include "net/deploy.h"
#include "tests/support/deploy_file.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Gives each test its own folder. Every load overwrites the same deploy.ini there, so a test can
// try many texts in turn and still know the path that an error has to name.
class Deploy : public testing::Test {
protected:
    net::DeployLoad load(const std::string& content) {
        testsupport::writeFile(dir.file("deploy.ini"), content);
        return net::loadDeploySettings(dir.file("deploy.ini"));
    }
    testsupport::TempDir dir;
};

TEST_F(Deploy, ReadsEverySettingWithItsDefaults) {
    // Gives every key a value that differs from its default, so a key that is not read shows up as
    // a wrong value.
    auto full = load(testsupport::deployFileText({.initHost = "lottery.example",
                                                  .fixedKey = "1abc2de3fg4hi5j",
                                                  .answerFactor = 7919,
                                                  .accessToken = "t0k",
                                                  .lotteryUtcOffsetMinutes = -300,
                                                  .lotteryTimetable = "07:30-23:50/20",
                                                  .lotteryName = "新疆时时彩",
                                                  .publicBaseUrl = "http://front.example:8080/",
                                                  .trustedProxies = "10.0.0.7, fd00::/8"}));
    ASSERT_TRUE(full.ok) << full.error;
    EXPECT_EQ(full.settings.initHost, "lottery.example");
    EXPECT_EQ(full.settings.fixedKey, "1abc2de3fg4hi5j");
    EXPECT_EQ(full.settings.answerFactor, 7919);
    EXPECT_EQ(full.settings.accessToken, "t0k");
    EXPECT_EQ(full.settings.lotteryUtcOffsetMinutes, -300);
    EXPECT_EQ(full.settings.lotteryTimetable, "07:30-23:50/20"); // checked where it is read: draws/
    EXPECT_EQ(full.settings.lotteryName, "新疆时时彩");
    // The slash at the end of the written address is dropped, so a path beginning with "/" can be
    // appended without doubling it.
    EXPECT_EQ(full.settings.publicBaseUrl, "http://front.example:8080");
    EXPECT_EQ(full.settings.trustedProxies, "10.0.0.7, fd00::/8");

    // Only fixedKey and answerFactor are required; everything else falls back to a default. The
    // CRLF line ends must not end up in the values.
    auto least = load("[deploy]\r\nfixedKey=1abc2de3fg4hi5j\r\nanswerFactor=3\r\n");
    ASSERT_TRUE(least.ok) << least.error;
    EXPECT_EQ(least.settings.initHost, "");
    EXPECT_EQ(least.settings.accessToken, "");
    // 480 minutes are eight hours.
    EXPECT_EQ(least.settings.lotteryUtcOffsetMinutes, 480);
    EXPECT_EQ(least.settings.lotteryTimetable, "00:05-01:55/5,10:00-22:00/10,22:05-24:00/5");
    EXPECT_EQ(least.settings.lotteryName, "重庆时时彩");
    EXPECT_EQ(least.settings.publicBaseUrl, "");
    EXPECT_EQ(least.settings.trustedProxies, "");
}

TEST_F(Deploy, ErrorsNameTheFileAndTheKey) {
    // Each text is paired with the key its error must name. A required key in another section
    // counts as missing, which is why the "[other]" text fails on fixedKey. The seventeen nines
    // would fit a 64-bit integer and are refused all the same, as is the fraction 1.5. An empty
    // lotteryName is an error and does not bring back the default, which applies only when the key
    // is absent.
    const std::pair<std::string, std::string> cases[] = {
        {"[deploy]\nanswerFactor=3\n", "fixedKey"},
        {"[deploy]\nfixedKey=short\nanswerFactor=3\n", "fixedKey"},
        {"[deploy]\nfixedKey=1abc2de3fg4hi5j\n", "answerFactor"},
        {"[deploy]\nfixedKey=1abc2de3fg4hi5j\nanswerFactor=1.5\n", "answerFactor"},
        {"[deploy]\nfixedKey=1abc2de3fg4hi5j\nanswerFactor=99999999999999999\n", "answerFactor"},
        {"[deploy]\nfixedKey=1abc2de3fg4hi5j\nanswerFactor=3\nlotteryUtcOffset=east\n", "lotteryUtcOffset"},
        {"[other]\nfixedKey=1abc2de3fg4hi5j\nanswerFactor=3\n", "fixedKey"},
        {"[deploy]\nfixedKey=1abc2de3fg4hi5j\nanswerFactor=3\nlotteryName=\n", "lotteryName"},
        {"[deploy]\nfixedKey=1abc2de3fg4hi5j\nanswerFactor=3\nlotteryName=" + std::string(21, 'x') + "\n",
         "lotteryName"},
        {"[deploy]\nfixedKey=1abc2de3fg4hi5j\nanswerFactor=3\nlotteryName=a\x01b\n", "lotteryName"},
        // 重庆 in GBK, as an editor set to the wrong encoding would save it.
        {"[deploy]\nfixedKey=1abc2de3fg4hi5j\nanswerFactor=3\nlotteryName=\xd6\xd8\xc7\xec\n", "lotteryName"},
        {"[deploy]\nfixedKey=1abc2de3fg4hi5j\nanswerFactor=3\npublicBaseUrl=front:8080\n", "publicBaseUrl"},
        {"[deploy]\nfixedKey=1abc2de3fg4hi5j\nanswerFactor=3\ntrustedProxies=10.0.0.1,front\n",
         "trustedProxies"},
    };
    for (const auto& [content, key] : cases) {
        auto result = load(content);
        EXPECT_FALSE(result.ok) << content;
        EXPECT_NE(result.error.find(key), std::string::npos) << result.error;
        // The full path has to be in the message too, since the folder it was read from depends on
        // the environment and the installation.
        EXPECT_NE(result.error.find(dir.file("deploy.ini")), std::string::npos) << result.error;
    }
    // A file that is not there is reported in the same way, through ok and error, and does not
    // pass as a set of defaults.
    auto missing = net::loadDeploySettings(dir.file("absent.ini"));
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("absent.ini"), std::string::npos);
}

TEST_F(Deploy, EnvironmentPathWins) {
    ::setenv("SSC_DEPLOY", "/elsewhere/d.ini", 1);
    // The variable replaces the whole path, file name included; the program's folder plays no
    // part.
    EXPECT_EQ(net::deployPath("/opt/app"), "/elsewhere/d.ini");
    ::unsetenv("SSC_DEPLOY");
    EXPECT_EQ(net::deployPath("/opt/app"), "/opt/app/deploy.ini");
}

// The server and the tools as a package installs them: bin/ beside libexec/, where their package's
// installed.ini names the system's folder of deploy.ini.
TEST_F(Deploy, InstalledProgramsReadTheFolderTheirInstallationNames) {
    // Builds the installed layout inside the temporary folder, so the test touches nothing of the
    // system's own installation.
    const std::string bin = dir.file("usr/bin");
    std::filesystem::create_directories(bin);
    const std::filesystem::path mark = std::filesystem::path(bin) / net::kInstalledMarkFromProgram;
    std::filesystem::create_directories(mark.parent_path());
    ::unsetenv("SSC_DEPLOY");

    // No mark has been written yet, so deploy.ini is looked for beside the program.
    EXPECT_EQ(net::programDeployPath(bin), bin + "/deploy.ini") << "not installed";
    const struct {
        const char* markText;
        std::string expected;
    } cases[] = {
        {"; made at install time\n[installed]\ndeployDirectory=/etc/tessary-ssc\n",
         "/etc/tessary-ssc/deploy.ini"},
        {"[installed]\r\ndeployDirectory=\r\n", bin + "/deploy.ini"},
        {"[elsewhere]\ndeployDirectory=/etc/x\n", bin + "/deploy.ini"},
    };
    // The mark is rewritten and read again for each case, so a result kept from an earlier call
    // would fail here. An empty deployDirectory, or one in another section, counts as no mark and
    // leads back to the program's own folder.
    for (const auto& [markText, expected] : cases) {
        testsupport::writeFile(mark.string(), markText);
        EXPECT_EQ(net::programDeployPath(bin), expected) << markText;
    }
    ::setenv("SSC_DEPLOY", "/elsewhere/d.ini", 1);
    // SSC_DEPLOY comes before the installation's lookup as well, just as it does in deployPath.
    EXPECT_EQ(net::programDeployPath(bin), "/elsewhere/d.ini");
    ::unsetenv("SSC_DEPLOY");
}

} // namespace
