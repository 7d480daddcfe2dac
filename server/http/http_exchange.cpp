#include "server/http/http_exchange.h"

#include "text/split.h"

namespace server {
namespace {

std::optional<std::string> firstField(const HttpFields& fields, std::string_view name, bool anyCase) {
    for (const auto& [key, value] : fields) {
        if (anyCase ? text::equalsIgnoringAsciiCase(key, name) : key == name) {
            return value;
        }
    }
    return std::nullopt;
}

bool methodFits(std::string_view routeMethod, std::string_view method) {
    return routeMethod == method || (routeMethod == "GET" && method == "HEAD");
}

} // namespace

std::optional<std::string> HttpRequest::header(std::string_view name) const {
    return firstField(headers, name, true);
}

std::optional<std::string> HttpRequest::queryValue(std::string_view name) const {
    return firstField(query, name, false);
}

const HttpRoute* findRoute(const std::vector<HttpRoute>& routes, std::string_view method,
                           std::string_view path) {
    const HttpRoute* byPrefix = nullptr;
    for (const HttpRoute& route : routes) {
        if (!methodFits(route.method, method)) {
            continue;
        }
        if (!route.isPrefix && route.path == path) {
            return &route;
        }
        if (route.isPrefix && byPrefix == nullptr && path.starts_with(route.path)) {
            byPrefix = &route;
        }
    }
    return byPrefix;
}

} // namespace server
