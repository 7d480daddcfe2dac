// deploy/cluster/run-local.sh with the operator's own deploy.ini: the file is only read, by the
// programs' own rules, and the servers run on a copy that names the front and trusts it, so that every
// client behind the front is served as itself.

#include "net/address_ranges.h"
#include "net/deploy.h"
#include "tests/server/support/protocol_client.h"
#include "tests/support/cluster_process.h"
#include "tests/support/deploy_file.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

constexpr const char* kFrontProxy = "127.0.0.2"; // the address run-local.sh's front reaches the replicas from

struct OperatorFile {
    const char* name;
    // The file's text around the secrets, as an operator might have written it.
    std::string (*text)(const net::DeploySettings& secrets);
    const char* trustedAlready; // what the file trusts besides the front ("" for nothing)
};

std::string secretLines(const net::DeploySettings& secrets, const char* equals, const char* lineEnd) {
    return std::string("fixedKey") + equals + secrets.fixedKey + lineEnd + "answerFactor" + equals +
           std::to_string(secrets.answerFactor) + lineEnd + "accessToken" + equals + secrets.accessToken +
           lineEnd;
}

const OperatorFile kOperatorFiles[] = {
    // The timetable is the script's own example of a draw a minute.
    {"NoLineEndAfterTheLastSetting",
     [](const net::DeploySettings& secrets) {
         return "[deploy]\n" + secretLines(secrets, "=", "\n") +
                "lotteryTimetable=00:00-16:38/1\nlotteryName=重庆时时彩";
     },
     ""},
    {"ASectionAfterTheSettings",
     [](const net::DeploySettings& secrets) {
         return "[deploy]\n" + secretLines(secrets, "=", "\n") +
                "lotteryName=重庆时时彩\n\n[notes]\nowner=ops\n";
     },
     ""},
    {"BlanksAroundEqualsAndWindowsLineEnds",
     [](const net::DeploySettings& secrets) {
         return "; the operator's settings\r\n[ Deploy ]\r\n" + secretLines(secrets, " = ", "\r\n") +
                "lotteryName = 重庆时时彩\r\ntrustedProxies = 10.9.9.9\r\n";
     },
     "10.9.9.9"},
};

void PrintTo(const OperatorFile& file, std::ostream* out) {
    *out << file.name;
}

class RunLocal : public testing::TestWithParam<OperatorFile> {};

TEST_P(RunLocal, LeavesTheOperatorsFileAsItIsAndServesEveryClientBehindTheFront) {
    const net::DeploySettings secrets = testsupport::randomDeploySettings();
    const std::string written = GetParam().text(secrets);
    testsupport::ClusterOptions options;
    options.replicas = 1;
    options.deployText = written;
    const testsupport::ClusterProcess cluster(options);

    EXPECT_EQ(testsupport::readFile(cluster.deployPath()), written) << "the operator's file, byte for byte";

    const std::string serversPath =
        std::filesystem::path(cluster.deployPath()).parent_path() / "state" / "servers-deploy.ini";
    const net::DeployLoad servers = net::loadDeploySettings(serversPath);
    ASSERT_TRUE(servers.ok) << servers.error;
    EXPECT_EQ(servers.settings.fixedKey, secrets.fixedKey);
    EXPECT_EQ(servers.settings.lotteryName, "重庆时时彩");
    EXPECT_EQ(servers.settings.publicBaseUrl, cluster.frontUrl());
    const auto trusted = net::AddressRanges::parse(servers.settings.trustedProxies);
    ASSERT_TRUE(trusted.has_value()) << servers.settings.trustedProxies;
    EXPECT_TRUE(trusted->contains(kFrontProxy)) << servers.settings.trustedProxies;
    if (*GetParam().trustedAlready != '\0') {
        EXPECT_TRUE(trusted->contains(GetParam().trustedAlready)) << "the operator's own trust is kept";
    }

    // More clients than one address may ask keys for at once (256): each is served as itself, with a
    // key of its own for its call.
    constexpr int kClients = 500;
    const int frontPort = std::stoi(cluster.frontUrl().substr(cluster.frontUrl().rfind(':') + 1));
    int served = 0;
    for (int i = 0; i < kClients; ++i) {
        servertest::ProtocolClient client(frontPort, servers.settings, "/");
        client.setSourceAddress("127.7." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1));
        const auto answer = client.call("init", {});
        const auto record = client.decipher(answer.is_object() ? answer.value("data", "") : "");
        served +=
            record.is_object() && record.value("drawurl", "") == cluster.frontUrl() + "/draw.php" ? 1 : 0;
    }
    EXPECT_EQ(served, kClients);
}

INSTANTIATE_TEST_SUITE_P(OperatorFiles, RunLocal, testing::ValuesIn(kOperatorFiles),
                         [](const testing::TestParamInfo<OperatorFile>& test) {
                             return std::string(test.param.name);
                         });

} // namespace
