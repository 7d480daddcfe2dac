#pragma once
// The deploy.ini a local cluster's servers run on, made from the operator's file and never written
// over it: the same text, read by the programs' own INI rules, with the front named as where clients
// reach the servers (publicBaseUrl) where the operator's file names nowhere, and the front's own
// address among the proxies whose X-Forwarded-For the servers believe (trustedProxies), so that each
// client behind the front keeps its own key and its own share of the limits.
//
//     const auto written = cluster::writeServersDeploy(operatorPath, serversPath, front);
//     if (!written) { report(written.error()); }

#include "base/result.h"
#include "net/deploy.h"

#include <string>
#include <string_view>

namespace cluster {

struct FrontSettings {
    std::string publicBaseUrl; // http://127.0.0.1:19200
    std::string proxyAddress;  // the address the front reaches the replicas from: 127.0.0.2
};

// The servers' text: `operatorText` with publicBaseUrl set when `settings` (its reading) has none, and
// the front's address added to trustedProxies when they do not cover it. Every other line is kept as it
// stands.
std::string serversDeployText(std::string_view operatorText, const net::DeploySettings& settings,
                              const FrontSettings& front);

// Reads and checks the operator's file as every server does (the timetable too), then writes the
// servers' file beside the cluster's state (owner only: it holds the secrets). The operator's file is
// only read. The failure names the file and what is wrong with it.
base::Result<void> writeServersDeploy(const std::string& operatorPath, const std::string& serversPath,
                                      const FrontSettings& front);

} // namespace cluster
