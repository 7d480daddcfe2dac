/*
 * Derives the cluster servers' settings file from the operator's. The file is first loaded as
 * settings, which checks it and shows what is missing; its raw text is then read separately and
 * edited, so comments and layout are not lost by going through the parsed form. The result is
 * written last, so a file that fails to load or read leaves an earlier copy untouched.
 */
#include "deploy/cluster/servers_deploy.h"

#include "draws/deployment.h"
#include "net/address_ranges.h"
#include "text/files.h"
#include "text/ini.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cluster {
namespace {

constexpr std::string_view kSection = "deploy";
// Lines added to a file without any line end yet.
constexpr std::string_view kNewline = "\n";
constexpr mode_t kOwnerOnly = 0600;

// Reads errno, so call it before another system call can change the value.
std::string systemError() {
    return std::strerror(errno);
}

base::Result<void> writeOwnerOnly(const std::string& path, std::string_view content) {
    // O_NOFOLLOW makes the open fail when the path's last part is a symbolic link, instead of
    // emptying the link's target.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
    if (file < 0) {
        return base::fail("无法写入 " + path + "：" + systemError());
    }
    // The mode given to open counts only for a file it creates; fchmod also narrows one that
    // already existed, before the secrets go in.
    const bool written = ::fchmod(file, kOwnerOnly) == 0 && text::writeAll(file, content);
    // Kept now, since the close below may overwrite errno.
    const std::string writeError = written ? "" : systemError();
    if (::close(file) != 0 && written) {
        return base::fail("无法写入 " + path + "：" + systemError());
    }
    if (!written) {
        return base::fail("无法写入 " + path + "：" + writeError);
    }
    return base::ok();
}

} // namespace

std::string serversDeployText(std::string_view operatorText, const net::DeploySettings& settings,
                              const FrontSettings& front) {
    std::string text(operatorText);
    if (settings.publicBaseUrl.empty()) {
        text = text::iniAssign(text, kSection, "publicBaseUrl", front.publicBaseUrl, kNewline);
    }
    const auto trusted = net::AddressRanges::parse(settings.trustedProxies);
    if (!trusted || !trusted->contains(front.proxyAddress)) {
        const std::string proxies = settings.trustedProxies.empty()
                                        ? front.proxyAddress
                                        : settings.trustedProxies + ", " + front.proxyAddress;
        text = text::iniAssign(text, kSection, "trustedProxies", proxies, kNewline);
    }
    return text;
}

base::Result<void> writeServersDeploy(const std::string& operatorPath, const std::string& serversPath,
                                      const FrontSettings& front) {
    const draws::DeploymentLoad load = draws::loadDeployment(operatorPath);
    if (!load.ok) {
        return base::fail(load.error);
    }
    const std::optional<std::string> content = text::readWholeFile(operatorPath);
    if (!content) {
        return base::fail("无法读取部署设置文件 " + operatorPath);
    }
    return writeOwnerOnly(serversPath, serversDeployText(*content, load.settings, front));
}

} // namespace cluster
