/*
 * Works out the addresses for reaching the server at start-up and tries them in order. The address
 * built from the deploy settings' host goes ahead of the fixed fallback. connectToFirst stops at
 * the first address that connects and gathers the failures before it, which triedAddressLines then
 * writes out one to a line.
 */
#include "draws/init_endpoints.h"

#include "net/address_ranges.h"
#include "text/split.h"

namespace draws {
namespace {

constexpr std::string_view kLoopbackName = "localhost";
constexpr std::string_view kLoopbackRanges = "127.0.0.0/8, ::1";

// localhost and the names under it (RFC 6761), written in any case, with or without the final dot.
bool isLoopbackName(std::string_view host) {
    std::string name = text::asciiLowerCase(host);
    if (name.ends_with('.')) {
        name.pop_back();
    }
    // The dot in front keeps "mylocalhost" from matching, while "app.localhost." does.
    return name == kLoopbackName || name.ends_with("." + std::string(kLoopbackName));
}

} // namespace

std::string primaryInitUrl(const net::DeploySettings& deploy) {
    if (deploy.initHost.empty()) {
        return {};
    }
    // An IPv6 address goes in brackets, as URLs write it.
    const bool ipv6 = deploy.initHost.find(':') != std::string::npos && !deploy.initHost.starts_with('[');
    const std::string host = ipv6 ? "[" + deploy.initHost + "]" : deploy.initHost;
    return "http://" + host + ":" + std::to_string(kPrimaryInitPort) + std::string(kPrimaryInitPath);
}

std::vector<std::string> startupInitUrls(const net::DeploySettings& deploy) {
    std::vector<std::string> urls;
    // Without a configured host there is no primary address, and the fallback is the whole list.
    if (std::string primary = primaryInitUrl(deploy); !primary.empty()) {
        urls.push_back(std::move(primary));
    }
    urls.emplace_back(kFallbackInitUrl);
    return urls;
}

// An empty host counts as this machine. Brackets come off first, so "[::1]" is compared as "::1",
// the form the ranges are written in.
bool initHostIsThisMachine(const net::DeploySettings& deploy) {
    std::string_view host = deploy.initHost;
    if (host.starts_with('[') && host.ends_with(']')) {
        host = host.substr(1, host.size() - 2);
    }
    static const auto loopback = net::AddressRanges::parse(kLoopbackRanges);
    return host.empty() || isLoopbackName(host) || loopback->contains(host);
}

// Failures are added to what `tried` already holds and stay there when a later address connects.
// Empty addresses are skipped without an entry, so false can come back with nothing added.
bool connectToFirst(ServerApi& api, const std::vector<std::string>& urls, int32_t appId,
                    std::vector<TriedAddress>& tried) {
    for (const std::string& url : urls) {
        if (url.empty()) {
            continue;
        }
        if (api.connect(url, appId)) {
            return true;
        }
        tried.push_back({url, api.connectFailureReason()});
    }
    return false;
}

std::string triedAddressLines(const std::vector<TriedAddress>& tried, std::string_view lineEnd) {
    std::string lines;
    for (const TriedAddress& address : tried) {
        lines += "  " + address.url + "：" + address.reason + std::string(lineEnd);
    }
    return lines;
}

} // namespace draws
