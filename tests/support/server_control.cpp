/*
 * Builds option sets for quiet test servers and queries or steers a running one over HTTP. The
 * control helpers request a path under /control/ and parse the reply with exceptions off, so a
 * reply that is no JSON object turns into 0, false or an empty result. newestDraws goes through
 * the client's own ServerApi instead, with the settings from the server's deploy.ini.
 */
#include "tests/support/server_control.h"

#include "draws/server_api.h"
#include "net/http_transport.h"

#include <nlohmann/json.hpp>
#include <random>

namespace testsupport {

ServerOptions quietServer(std::vector<std::string> more) {
    std::vector<std::string> arguments{"--interval", "86400", "--test-control"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return ServerOptions{arguments};
}

std::string ownLoopbackHost() {
    std::random_device source;
    std::uniform_int_distribution<int> part(2, 250);
    return "127." + std::to_string(part(source)) + "." + std::to_string(part(source)) + "." +
           std::to_string(part(source));
}

ServerOptions primaryServer(std::vector<std::string> more) {
    ServerOptions options = quietServer(std::move(more));
    options.host = ownLoopbackHost();
    options.port = kPrimaryInitPort;
    // The server listens on this host and deploy.ini names it, so both must stay the same.
    options.initHost = options.host;
    return options;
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

bool setNetworkCut(const ServerProcess& server, bool cut) {
    const auto answer = nlohmann::json::parse(
        net::postForm(server.baseUrl() + "/control/cut", cut ? "on" : "off"), nullptr, false);
    // The fallback is the opposite of what was asked, so a reply without "cut" counts as a
    // refusal: for cut = true it yields false, which differs from true.
    return answer.is_object() && answer.value("cut", !cut) == cut;
}

RelayAskResult askRelay(const ServerProcess& server) {
    const auto answer =
        nlohmann::json::parse(net::postForm(server.baseUrl() + "/control/relay", ""), nullptr, false);
    if (!answer.is_object() || !answer.contains("outcome")) {
        return {};
    }
    return RelayAskResult{answer["outcome"].get<std::string>(), answer.value("added", 0)};
}

std::vector<draws::DrawRecord> newestDraws(const ServerProcess& server, int count) {
    constexpr int32_t kAppId = 1011;
    draws::ServerApi api(server.deploy());
    draws::DrawTable table;
    std::vector<draws::DrawRecord> records;
    // The fetch runs only after a successful connect; if either fails, the list stays empty.
    if (api.connect(server.baseUrl() + "/", kAppId) && api.fetchRecentDraws(count, table)) {
        for (const auto& row : table) {
            records.push_back(draws::recordFromRow(row));
        }
    }
    return records;
}

} // namespace testsupport
