// The primary app-init address made from the deployment's host name.
#include "draws/init_endpoints.h"

#include <gtest/gtest.h>

namespace {

// Pairs hosts with the exact address expected: a bare IPv6 host gains brackets, a host that
// already has them keeps a single pair, and an empty host gives an empty address rather than one
// lacking its host.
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

} // namespace
