#pragma once
// The protocol's addresses: the key request and the enciphered calls at "/", "/appinit.php" and the
// draw address (protocol_service.h), and the latest issue as plain text, from memory, with the issue
// as its entity tag. "init" announces addresses under the base URL: the one given, or, on a wildcard
// listener, the Host the client used, or the listener's own.

#include "server/http/http_exchange.h"
#include "server/protocol/protocol_service.h"

#include <atomic>
#include <string>
#include <vector>

namespace server {

class ProtocolRoutes {
public:
    // `publicUrl` may be empty; the service outlives the routes.
    ProtocolRoutes(ProtocolService& protocol, std::string publicUrl, std::string listenHost);

    std::vector<HttpRoute> routes();
    // The port the server listens on, once it does.
    void listeningOn(int port) { port_ = port; }

private:
    std::string baseUrlFor(const HttpRequest& request) const;
    void serveCall(const HttpRequest& request, HttpResponse& response);
    void serveLatestIssue(const HttpRequest& request, HttpResponse& response);

    ProtocolService& protocol_;
    const std::string publicUrl_;
    const std::string listenHost_;
    std::atomic<int> port_{0};
};

} // namespace server
