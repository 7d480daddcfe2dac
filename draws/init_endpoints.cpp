/*
 * Builds the primary address from the deployment's host and tries it before the fixed loopback
 * address.
 */
#include "draws/init_endpoints.h"

namespace draws {

std::string primaryInitUrl(const net::DeploySettings& deploy) {
    if (deploy.initHost.empty()) {
        return {};
    }
    // An IPv6 address goes in brackets, as URLs write it.
    const bool ipv6 = deploy.initHost.find(':') != std::string::npos && !deploy.initHost.starts_with('[');
    // ::1 becomes [::1], which keeps the address's colons apart from the port's.
    const std::string host = ipv6 ? "[" + deploy.initHost + "]" : deploy.initHost;
    return "http://" + host + ":" + std::to_string(kPrimaryInitPort) + std::string(kPrimaryInitPath);
}

bool connectAtStartup(ServerApi& api, const net::DeploySettings& deploy, int32_t appId) {
    const std::string primary = primaryInitUrl(deploy);
    // Without a host the primary is skipped, so connect gets no empty URL.
    if (!primary.empty() && api.connect(primary, appId)) {
        return true;
    }
    return api.connect(std::string(kFallbackInitUrl), appId);
}

} // namespace draws
