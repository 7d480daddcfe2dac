#pragma once
// The test-control routes (only with --test-control): the request counts, a draw on demand, a network
// that goes down and comes back, an ask of every relay source at once, and the HTTP layer's deadlines
// set by a test that would otherwise sit through them. Every call they make into the lottery and the
// relay is in this class.

#include "server/control/request_counter.h"
#include "server/http/http_exchange.h"
#include "server/http/http_server.h"
#include "server/lottery/lottery.h"
#include "server/sources/relay.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace server {

class ControlRoutes {
public:
    using DeadlinesHook = std::function<void(const HttpDeadlines&)>;

    // Everything given outlives the routes. `relayAskLimit`: how long /control/relay waits for an ask.
    ControlRoutes(Lottery& lottery, const std::vector<std::unique_ptr<Relay>>& relays,
                  std::chrono::milliseconds relayAskLimit, RequestCounter& counter, std::atomic<bool>& cut);

    // Where /control/deadlines sets the deadlines; before the first request.
    void setDeadlinesHook(HttpDeadlines deadlines, DeadlinesHook hook);

    std::vector<HttpRoute> routes();

private:
    void serveDraw(HttpResponse& response);
    void serveCut(const HttpRequest& request, HttpResponse& response);
    void serveRelayAsk(HttpResponse& response);
    void serveDeadlines(const HttpRequest& request, HttpResponse& response);

    Lottery& lottery_;
    const std::vector<std::unique_ptr<Relay>>& relays_;
    const std::chrono::milliseconds relayAskLimit_;
    RequestCounter& counter_;
    std::atomic<bool>& cut_;
    std::mutex deadlinesMutex_; // guards the two below
    HttpDeadlines deadlines_;
    DeadlinesHook setDeadlines_;
};

} // namespace server
