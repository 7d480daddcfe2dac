#pragma once
// Closes the connection a request came in on, without an answer. cpp-httplib hands a handler no
// socket, so the socket is found among the process's descriptors by the connection's two addresses.

#include <string>

namespace server {

// True when a matching socket was found and shut down.
bool cutConnection(const std::string& localAddress, int localPort, const std::string& remoteAddress,
                   int remotePort);

} // namespace server
