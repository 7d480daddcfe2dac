#pragma once
// The bytes a simulated client sends and how it reads what comes back: the requests as the client's
// transport writes them (an HTTP/1.0 GET for the latest issue, POSTs with the client's seven headers),
// and the answers read by the client's own envelope code (net::RpcClient), so that a call the simulator
// counts as good is one the client would take.

#include "bench/server/burst/exchange_loop.h"
#include "draws/draw_record.h"
#include "net/rpc_client.h"

#include <optional>
#include <string>
#include <vector>

namespace burst {

class ClientWire {
public:
    explicit ClientWire(const net::DeploySettings& deploy);

    std::string latestIssueRequest(const Endpoint& target) const;
    std::string keyRequest(const Endpoint& target) const;
    std::string callRequest(const Endpoint& target, const std::string& key, const std::string& function,
                            const std::vector<std::string>& params, int rand) const;
    int newRand() const { return rpc_.newRand(); }

    // The request key of a key request's answer; the failure's cause otherwise.
    Failure readKey(const Answer& answer, std::string& key) const;
    // The deciphered inner "data" text of a call's answer (the newest-draw text).
    Failure readCall(const Answer& answer, int rand, std::string& data) const;
    // The draw table of a "select_draw" answer, as the client extracts it.
    Failure readTable(const Answer& answer, draws::DrawTable& table) const;

    const net::DeploySettings& deploy() const { return deploy_; }

private:
    std::string post(const Endpoint& target, const std::string& body) const;

    net::DeploySettings deploy_;
    net::RpcClient rpc_;
};

} // namespace burst
