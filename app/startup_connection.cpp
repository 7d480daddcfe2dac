#include "app/startup_connection.h"

namespace app {
namespace {

// The system's texts break lines with CR LF; the boxes show them as line breaks.
constexpr std::string_view kLineEnd = "\r\n";

} // namespace

bool hintsLocalServer(bool installedByPackage, const net::DeploySettings& deploy) {
    return installedByPackage && draws::initHostIsThisMachine(deploy);
}

std::string connectFailureMessage(const std::string& lastError, const std::vector<draws::TriedAddress>& tried,
                                  bool hintLocalServer) {
    std::string message = lastError;
    if (!tried.empty()) {
        message.append(kLineEnd).append(kTriedAddressesHeading).append(kLineEnd);
        message += draws::triedAddressLines(tried, kLineEnd);
        message.erase(message.size() - kLineEnd.size());
    }
    if (hintLocalServer) {
        message.append(kLineEnd).append(kStartLocalServerHint).append(kLineEnd);
        message.append("  ").append(kStartLocalServerCommand);
    }
    return message;
}

bool connectUntilQuit(const StartupConnection& step) {
    for (;;) {
        std::vector<draws::TriedAddress> tried;
        if (draws::connectToFirst(step.api, step.urls, step.appId, tried)) {
            return true;
        }
        step.notice.close();
        const std::string message = connectFailureMessage(step.api.lastError(), tried, step.hintLocalServer);
        if (!step.dialogs.askRetryQuit(message)) {
            return false;
        }
        step.notice.show(kConnectingMessage);
    }
}

} // namespace app
