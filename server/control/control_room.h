#pragma once
// The test control and the faults on demand, in one room that wraps the server's route table: the other
// rooms serve as they should, and this one makes them misbehave on purpose.
//   - the table given comes back with every route (and the answer to addresses no route takes) wrapped:
//     counted for /control/requests, held back by delay=MS, closed unanswered by cut or /control/cut,
//     the protocol's addresses answered with html-page or empty-body, the release file 404, cut short or
//     paced; the test-control routes (control_routes.h) follow when asked for;
//   - the protocol's own faults go to the protocol through its answer shaper (protocol_faults.h), and
//     the functions it deciphered are counted.
// With no fault and no test control the table comes back as it was given: nothing is wrapped.

#include "server/control/control_routes.h"
#include "server/control/faults.h"
#include "server/control/protocol_faults.h"
#include "server/control/request_counter.h"
#include "server/http/http_exchange.h"
#include "server/protocol/protocol_service.h"

#include <atomic>
#include <vector>

namespace server {

struct ControlSettings {
    Faults faults;
    bool testControl = false; // the /control routes and the request counts
    std::chrono::milliseconds relayAskLimit{0};
};

class ControlRoom {
public:
    // Everything given outlives the room.
    ControlRoom(const ControlSettings& settings, Lottery& lottery,
                const std::vector<std::unique_ptr<Relay>>& relays);

    // Sets the protocol's faults and counts its calls; before its first answer.
    void watch(ProtocolService& protocol);
    // The table to serve.
    std::vector<HttpRoute> wrap(std::vector<HttpRoute> routes);
    // The answer to addresses no route takes.
    HttpHandler wrapNotFound(HttpHandler notFound);
    // Where /control/deadlines sets the HTTP layer's deadlines, starting from `deadlines`.
    void setDeadlinesHook(HttpDeadlines deadlines, ControlRoutes::DeadlinesHook hook);

private:
    bool active() const { return settings_.testControl || settings_.faults != Faults{}; }
    HttpHandler wrapped(const HttpRoute& route);
    // What every route does first; false when the request is answered (cut) already.
    bool before(const HttpRequest& request, HttpResponse& response);
    void shapeRelease(HttpResponse& response) const;

    const ControlSettings settings_;
    ProtocolFaults protocolFaults_;
    RequestCounter counter_;
    // The cut switched on and off through /control/cut, as a network that goes down and comes back.
    std::atomic<bool> cutOnDemand_{false};
    ControlRoutes routes_;
};

} // namespace server
