#pragma once
// The two app-init endpoints the client tries at start-up: the operator's server, then the loopback.

#include "draws/server_api.h"
#include "net/deploy.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace draws {

inline constexpr int kPrimaryInitPort = 19300;
inline constexpr std::string_view kPrimaryInitPath = "/appinit.php";
inline constexpr std::string_view kFallbackInitUrl = "http://127.0.0.1:19200/";

// http://<initHost>:19300/appinit.php; the empty text when the deployment names no host.
std::string primaryInitUrl(const net::DeploySettings& deploy);

// Connects at the primary endpoint and, when that fails or there is none, at the fallback. On failure
// lastError holds the fallback's reason.
bool connectAtStartup(ServerApi& api, const net::DeploySettings& deploy, int32_t appId);

} // namespace draws
