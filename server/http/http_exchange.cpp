/*
 * Holds what handlers and the server share around a request: looking up its fields, building
 * routes and choosing among them, and comparing entity tags. A route is made by exactRoute or
 * prefixRoute, found by findRoute, and its handler either fills the response or, wrapped by
 * onWorker, leaves a second handler in it to be run later.
 */
#include "server/http/http_exchange.h"

#include "text/split.h"

namespace server {
namespace {

std::optional<std::string> firstField(const HttpFields& fields, std::string_view name, bool anyCase) {
    for (const auto& [key, value] : fields) {
        // Header names match in any case, query names only exactly. Of repeated fields the first
        // one wins.
        if (anyCase ? text::equalsIgnoringAsciiCase(key, name) : key == name) {
            return value;
        }
    }
    return std::nullopt;
}

bool methodFits(std::string_view routeMethod, std::string_view method) {
    // A GET route also takes HEAD, so no separate route is needed for it.
    return routeMethod == method || (routeMethod == "GET" && method == "HEAD");
}

} // namespace

std::optional<std::string> HttpRequest::header(std::string_view name) const {
    return firstField(headers, name, true);
}

std::optional<std::string> HttpRequest::queryValue(std::string_view name) const {
    return firstField(query, name, false);
}

HttpHandler onWorker(HttpHandler mayBlock) {
    return [mayBlock = std::move(mayBlock)](const HttpRequest&, HttpResponse& response) {
        // Nothing that may block runs here. The handler is copied rather than moved, because the
        // same route serves further requests.
        response.continueOnWorker = mayBlock;
    };
}

HttpRoute exactRoute(std::string method, std::string_view path, HttpHandler handler) {
    return HttpRoute{std::move(method), std::string(path), false, std::move(handler)};
}

HttpRoute prefixRoute(std::string method, std::string_view prefix, HttpHandler handler) {
    return HttpRoute{std::move(method), std::string(prefix), true, std::move(handler)};
}

// Compares weakly: W/ is dropped on both sides, so W/"b" matches "b". For the list "a", W/"b" the
// first pass compares "a", the second trims the blank and finds "b". Empty list items are passed
// over, and an empty header matches nothing.
bool entityTagMatches(std::string_view ifNoneMatch, std::string_view entityTag) {
    const auto opaque = [](std::string_view tag) {
        tag = text::trimBlanks(tag);
        return tag.starts_with("W/") ? tag.substr(2) : tag;
    };
    const std::string_view wanted = opaque(entityTag);
    for (std::string_view rest = ifNoneMatch; !rest.empty();) {
        const size_t comma = rest.find(',');
        const std::string_view tag = opaque(rest.substr(0, comma));
        if (tag == "*" || (!tag.empty() && tag == wanted)) {
            return true;
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return false;
}

// An exact path wins wherever it stands in the list. Among prefixes the first listed wins, not the
// longest, so "/a/" placed before "/a/b/" takes "/a/b/c". The result points into the vector and is
// null when no route fits.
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
