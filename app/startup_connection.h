#pragma once
// Start-up's connection step: the app-init addresses in turn until one gives the init record. When
// none does, a box keeps the failure's first line as the server gateway words it, adds each address
// tried with why it gave nothing and, on an installed system whose server is this machine, how to
// start that server; it offers 重试, which tries every address again, and 退出.
//
//     if (!connectUntilQuit({api, notice, dialogs, {primary, fallback}, appId, hint})) { /* 退出 */ }

#include "app/connecting_notice.h"
#include "draws/init_endpoints.h"
#include "draws/server_api.h"
#include "net/deploy.h"
#include "ui/dialogs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace app {

inline constexpr const char* kTriedAddressesHeading = "尝试连接的地址及原因：";
inline constexpr const char* kStartLocalServerHint =
    "开奖服务器在本机时，用这条命令启动它（以后随系统启动）：";
inline constexpr const char* kStartLocalServerCommand = "sudo systemctl enable --now lottery-server";

struct StartupConnection {
    draws::ServerApi& api;
    ConnectingNotice& notice; // up while connecting, closed while the box is
    ui::Dialogs& dialogs;
    std::vector<std::string> urls; // in the order tried; empty ones are skipped
    int32_t appId = 0;
    bool hintLocalServer = false; // the box tells how to start the server of this machine
};

// Whether the box tells how to start the local server: only a system installed by package has its
// unit, and only a deployment whose server is this machine is helped by starting it.
bool hintsLocalServer(bool installedByPackage, const net::DeploySettings& deploy);

// The box's text: the gateway's lastError, then each address tried with its reason, then the hint.
std::string connectFailureMessage(const std::string& lastError, const std::vector<draws::TriedAddress>& tried,
                                  bool hintLocalServer);

// True once an address gave the init record; false when the user chose 退出 (the notice is closed then).
bool connectUntilQuit(const StartupConnection& step);

} // namespace app
