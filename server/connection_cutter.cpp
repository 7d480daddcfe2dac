/*
 * Finds a connection's socket by walking the process's own descriptor list in /proc/self/fd, and
 * shuts it down. Each descriptor passes through three filters: it is a socket, it has both a local
 * and a peer address, and both ends match the request. When nothing matches, or the list cannot be
 * opened, the result is false.
 */
#include "server/connection_cutter.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace server {
namespace {

bool sameEnd(const sockaddr_storage& address, const std::string& host, int port) {
    char text[INET6_ADDRSTRLEN] = {};
    int actualPort = -1;
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        actualPort = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        actualPort = ntohs(v6.sin6_port);
    }
    // The host is compared as text, so it must be spelled as inet_ntop writes it. For other
    // address families the port stays -1 and matches no real port.
    return actualPort == port && host == text;
}

} // namespace

bool cutConnection(const std::string& localAddress, int localPort, const std::string& remoteAddress,
                   int remotePort) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const int descriptor = std::atoi(entry.path().filename().c_str());
        struct stat status {};
        if (fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode)) {
            continue;
        }
        sockaddr_storage local{};
        sockaddr_storage remote{};
        socklen_t localLength = sizeof local;
        socklen_t remoteLength = sizeof remote;
        // A listening socket has no peer, so getpeername fails and it is passed over.
        if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            getpeername(descriptor, reinterpret_cast<sockaddr*>(&remote), &remoteLength) != 0) {
            continue;
        }
        if (sameEnd(local, localAddress, localPort) && sameEnd(remote, remoteAddress, remotePort)) {
            // shutdown ends the traffic both ways but leaves the descriptor open for its owner to
            // close; closing it here would let its number be reused while the owner still holds
            // it.
            return shutdown(descriptor, SHUT_RDWR) == 0;
        }
    }
    return false;
}

} // namespace server
