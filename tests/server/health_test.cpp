// What /healthz tells a load balancer, against the real program: a server is given clients only while
// it has draws to show them and the newest is not late.

#include "tests/server/support/protocol_client.h"
#include "tests/support/server_process.h"

#include <gtest/gtest.h>

namespace {

TEST(Health, IsGoodOnlyWhileTheStoreHoldsADrawToShow) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string says;
    } cases[] = {
        {"a server that makes its draws", {}, 200, "正常：最新一期 "},
        {"an archive whose store holds no draw", {"--source", "none"}, 503, "库中尚无开奖"},
        // A replica whose upstream has given it nothing yet: the front must send its clients elsewhere.
        {"a relay that has relayed nothing",
         {"--source", "http://127.0.0.1:1/feed.json"},
         503,
         "库中尚无开奖"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ServerProcess server(testsupport::ServerOptions{c.arguments});
        const auto answer = servertest::getRaw(server.port(), "/healthz");
        EXPECT_EQ(answer.status, c.status);
        EXPECT_NE(answer.body.find(c.says), std::string::npos) << answer.body;
        EXPECT_NE(answer.headers.find("Cache-Control: no-store"), std::string::npos);
    }
}

} // namespace
