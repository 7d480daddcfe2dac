#include "server/protocol/protocol_routes.h"

#include "server/launch_options.h"
#include "server/plain_answers.h"
#include "server/routes.h"

#include <cctype>

namespace server {
namespace {

bool isPlainHost(const std::string& host) {
    if (host.empty() || host.size() > 255) {
        return false;
    }
    for (char c : host) {
        const bool allowed = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
                             c == ':' || c == '[' || c == ']';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

} // namespace

ProtocolRoutes::ProtocolRoutes(ProtocolService& protocol, std::string publicUrl, std::string listenHost)
    : protocol_(protocol), publicUrl_(std::move(publicUrl)), listenHost_(std::move(listenHost)) {}

std::vector<HttpRoute> ProtocolRoutes::routes() {
    std::vector<HttpRoute> table;
    table.reserve(kProtocolPaths.size() + 1);
    // Answered on the event threads; the calls that read the store move to a worker on their own.
    for (const auto path : kProtocolPaths) {
        table.push_back(exactRoute("POST", path, [this](const HttpRequest& request, HttpResponse& response) {
            serveCall(request, response);
        }));
    }
    table.push_back(
        exactRoute("GET", kLatestIssuePath, [this](const HttpRequest& request, HttpResponse& response) {
            serveLatestIssue(request, response);
        }));
    return table;
}

std::string ProtocolRoutes::baseUrlFor(const HttpRequest& request) const {
    if (!publicUrl_.empty()) {
        return publicUrl_;
    }
    if (isWildcardHost(listenHost_)) {
        // Listening everywhere: announce the address the client used to reach us.
        const std::string host = request.header("Host").value_or("");
        if (isPlainHost(host)) {
            return "http://" + host;
        }
    }
    return defaultPublicUrl(listenHost_, port_);
}

void ProtocolRoutes::serveCall(const HttpRequest& request, HttpResponse& response) {
    if (request.bodyTooLarge) {
        answerJsonError(response, 413, ErrorCode::TooLarge);
        return;
    }
    ProtocolService::Reply reply = protocol_.reply(request.body, request.peerAddress, baseUrlFor(request));
    if (reply.slow) {
        response.continueOnWorker = [slow = std::move(reply.slow)](const HttpRequest&, HttpResponse& later) {
            later.setContent(slow(), kJsonType);
        };
        return;
    }
    response.setContent(std::move(reply.text), kJsonType);
}

// A client that sends the entity tag back while the issue stands gets a 304 without a body.
void ProtocolRoutes::serveLatestIssue(const HttpRequest& request, HttpResponse& response) {
    const std::string latest = protocol_.latestIssue();
    const std::string tag = "\"" + latest + "\"";
    response.headers.emplace_back("ETag", tag);
    response.headers.emplace_back("Cache-Control", "no-cache");
    if (const auto known = request.header("If-None-Match"); known && entityTagMatches(*known, tag)) {
        response.status = 304;
        return;
    }
    response.setContent(latest, kTextType);
}

} // namespace server
