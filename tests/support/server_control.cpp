#include "tests/support/server_control.h"

#include "net/http_transport.h"

#include <nlohmann/json.hpp>

namespace testsupport {

ServerOptions quietServer(std::vector<std::string> more) {
    std::vector<std::string> arguments{"--interval", "86400", "--test-control"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return ServerOptions{arguments};
}

int requestCount(const ServerProcess& server, const std::string& name) {
    const auto counts =
        nlohmann::json::parse(net::plainGet(server.baseUrl() + "/control/requests"), nullptr, false);
    return counts.is_object() && counts.contains(name) ? counts[name].get<int>() : 0;
}

bool drawNow(const ServerProcess& server) {
    const auto answer =
        nlohmann::json::parse(net::postForm(server.baseUrl() + "/control/draw", ""), nullptr, false);
    return answer.is_object() && !answer.contains("errcode");
}

} // namespace testsupport
