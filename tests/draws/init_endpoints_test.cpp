// The app-init addresses start-up tries, whether they are this machine, and what each failed one says.
#include "draws/init_endpoints.h"
#include "tests/net/raw_http_server.h"
#include "tests/support/deploy_file.h"

#include <gtest/gtest.h>

namespace {

// An IPv6 literal may be configured bare or already in brackets, and both forms must end up with
// exactly one pair: a bare "::1" before ":19300" would leave the port indistinguishable from the
// address. No host gives the empty text, not a URL with a hole in it.
TEST(PrimaryInitUrl, IsMadeFromTheHostWithBracketsForIpv6AndNothingWithoutAHost) {
    const struct {
        const char* host;
        const char* url;
    } cases[] = {
        {"", ""},
        {"lottery.example", "http://lottery.example:19300/appinit.php"},
        {"192.0.2.7", "http://192.0.2.7:19300/appinit.php"},
        {"::1", "http://[::1]:19300/appinit.php"},
        {"[2001:db8::5]", "http://[2001:db8::5]:19300/appinit.php"},
    };
    for (const auto& c : cases) {
        net::DeploySettings deploy;
        deploy.initHost = c.host;
        EXPECT_EQ(draws::primaryInitUrl(deploy), c.url) << c.host;
    }
}

TEST(StartupInitUrls, ThePrimaryWhenThereIsAHostThenTheLoopback) {
    net::DeploySettings deploy;
    // Without a host the primary is dropped from the list, not kept as an empty first entry.
    EXPECT_EQ(draws::startupInitUrls(deploy), std::vector<std::string>{"http://127.0.0.1:19200/"});
    deploy.initHost = "lottery.example";
    EXPECT_EQ(
        draws::startupInitUrls(deploy),
        (std::vector<std::string>{"http://lottery.example:19300/appinit.php", "http://127.0.0.1:19200/"}));
}

TEST(InitHostIsThisMachine, NoHostALoopbackNameOrALoopbackAddress) {
    const struct {
        const char* host;
        bool local;
    } cases[] = {
        {"", true},
        {"localhost", true},
        {"LocalHost.", true},
        {"lottery.localhost", true},
        {"127.0.0.1", true},
        {"127.8.9.10", true},
        {"::1", true},
        {"[::1]", true},
        {"lottery.example", false},
        {"localhost.example", false},
        {"192.0.2.7", false},
        {"128.0.0.1", false},
        {"[2001:db8::5]", false},
    };
    for (const auto& c : cases) {
        net::DeploySettings deploy;
        deploy.initHost = c.host;
        EXPECT_EQ(draws::initHostIsThisMachine(deploy), c.local) << c.host;
    }
}

// Each address that gave nothing, in the order tried, with what a person acts on: the transport's cause
// when nothing answered, else the server's own words and code.
TEST(ConnectToFirst, NamesEveryFailedAddressWithItsReason) {
    using nettest::RawHttpServer;
    // Returning nothing leaves the request unanswered, so this address can only end by timeout.
    RawHttpServer silent([](const std::string&) { return std::nullopt; });
    RawHttpServer page(
        [](const std::string&) { return RawHttpServer::response(200, "<html>维护中</html>"); });
    RawHttpServer refusing([](const std::string&) {
        return RawHttpServer::response(200, R"({"errcode":"5","msg":"X","data":""})");
    });
    const std::string closed = "http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/";
    draws::ServerApi api(testsupport::usableDeploySettings());
    // The silent server uses up its whole limit, so 300 ms keeps the test short.
    api.setTimeouts({.connectMs = 200, .totalMs = 300});
    std::vector<draws::TriedAddress> tried;
    // Five addresses go in and four entries come out: the empty one is skipped without being
    // recorded as a failure.
    EXPECT_FALSE(
        draws::connectToFirst(api, {closed, "", silent.url(), page.url(), refusing.url()}, 1011, tried));
    const std::vector<draws::TriedAddress> expected = {
        {closed, "连接被拒绝"},
        {silent.url(), "连接超时"},
        {page.url(), "服务器访问错误! 错误代码：9999"},
        {refusing.url(), "X 错误代码：5"},
    };
    EXPECT_EQ(tried, expected);
    EXPECT_EQ(api.lastError(), "初始化连接服务器失败！：X 错误代码：5"); // the last address's
    // Each line is indented by two spaces and closed by the given line end, the last one included.
    EXPECT_EQ(draws::triedAddressLines({expected[0]}, "\r\n"), "  " + closed + "：连接被拒绝\r\n");
}

} // namespace
