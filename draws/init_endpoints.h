#pragma once
// The two app-init endpoints the client tries at start-up: the operator's server, then the loopback;
// and what a failed start-up connection says: every address tried, each with why it gave nothing.

#include "draws/server_api.h"
#include "net/deploy.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace draws {

inline constexpr int kPrimaryInitPort = 19300;
inline constexpr std::string_view kPrimaryInitPath = "/appinit.php";
inline constexpr std::string_view kFallbackInitUrl = "http://127.0.0.1:19200/";

// http://<initHost>:19300/appinit.php; the empty text when the deployment names no host.
std::string primaryInitUrl(const net::DeploySettings& deploy);

// The addresses start-up tries, in order: the primary when the deployment names a host, the fallback.
std::vector<std::string> startupInitUrls(const net::DeploySettings& deploy);

// Whether the deployment's app-init server is this machine: no initHost (only the loopback is asked),
// or a loopback name (localhost) or address (127.0.0.0/8, ::1).
bool initHostIsThisMachine(const net::DeploySettings& deploy);

// An address that gave no init record, and why (ServerApi::connectFailureReason).
struct TriedAddress {
    std::string url;
    std::string reason;

    bool operator==(const TriedAddress&) const = default;
};

// Connects at the first of `urls` that gives the init record; empty ones are skipped. Every address
// that failed is added to `tried` in its turn; on failure lastError holds the last one's reason.
bool connectToFirst(ServerApi& api, const std::vector<std::string>& urls, int32_t appId,
                    std::vector<TriedAddress>& tried);

// One line for each address tried, "  URL：reason", each ended by `lineEnd`.
std::string triedAddressLines(const std::vector<TriedAddress>& tried, std::string_view lineEnd);

} // namespace draws
