// The servers' deploy.ini of a local cluster, made from the operator's text: the front is named and
// trusted where the operator's settings do not already say so, and what the operator did say is kept.

#include "deploy/cluster/servers_deploy.h"

#include <gtest/gtest.h>

namespace {

const cluster::FrontSettings kFront{"http://127.0.0.1:19200", "127.0.0.2"};

struct Case {
    const char* what;
    const char* publicBaseUrl;  // as the operator's file reads
    const char* trustedProxies; // as the operator's file reads
    const char* operatorText;
    const char* serversText;
};

const Case kCases[] = {
    {"nothing named: both added at the end of the section", "", "", "[deploy]\nfixedKey=k\n\n[other]\nx=1\n",
     "[deploy]\nfixedKey=k\npublicBaseUrl=http://"
     "127.0.0.1:19200\ntrustedProxies=127.0.0.2\n\n[other]\nx=1\n"},
    {"an empty setting names nothing", "", "", "[deploy]\npublicBaseUrl=\ntrustedProxies =\r\n",
     "[deploy]\npublicBaseUrl=http://127.0.0.1:19200\ntrustedProxies=127.0.0.2\n"},
    {"the operator's front and a range that covers ours are kept as written", "https://front.example",
     "127.0.0.0/8", "[deploy]\npublicBaseUrl = https://front.example/\ntrustedProxies = 127.0.0.0/8",
     "[deploy]\npublicBaseUrl = https://front.example/\ntrustedProxies = 127.0.0.0/8"},
    {"ours is added beside the operator's proxies", "https://front.example", "10.9.9.9, ::1",
     "[deploy]\r\npublicBaseUrl=https://front.example\r\ntrustedProxies = 10.9.9.9, ::1\r\n",
     "[deploy]\r\npublicBaseUrl=https://front.example\r\ntrustedProxies=10.9.9.9, ::1, 127.0.0.2\r\n"},
};

TEST(ServersDeploy, NamesAndTrustsTheFrontWhereTheOperatorsSettingsDoNot) {
    for (const Case& one : kCases) {
        SCOPED_TRACE(one.what);
        net::DeploySettings settings;
        settings.publicBaseUrl = one.publicBaseUrl;
        settings.trustedProxies = one.trustedProxies;
        EXPECT_EQ(cluster::serversDeployText(one.operatorText, settings, kFront), one.serversText);
    }
}

} // namespace
