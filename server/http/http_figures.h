#pragma once
// What the HTTP layer tells of its work, for whoever counts it: requests answered by route and status,
// connections opened and closed, and refusals by the limit that refused them. The layer names no figure:
// the server hands in an implementation that counts into its registry under names of its own. Called
// from the event threads, so an implementation counts lock-free. The plain HttpFigures counts nothing.

#include "server/http/http_exchange.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace server {

enum class HttpRefusal {
    ConnectionsPerAddress, // an address that already holds its share of connections
    HeaderCount,           // more headers than allowed (431)
    BodySize,              // a body beyond the limit
    HeaderDeadline,        // a request whose headers did not come in time
    Framing,               // a body framed in two ways (400)
    BodyDeadline,          // a request whose body did not come in time after its headers
    AnswerDeadline,        // an answer the client did not take in time (the last: a new one goes above)
};
inline constexpr size_t kHttpRefusals = static_cast<size_t>(HttpRefusal::AnswerDeadline) + 1;

class HttpFigures {
public:
    virtual ~HttpFigures() = default;

    // Once, before the first request: the routes served, which `answered` names by their index (and by
    // routes.size() a request that no route took).
    virtual void serving(const std::vector<HttpRoute>& routes) { (void)routes; }
    virtual void answered(size_t route, int status) {
        (void)route;
        (void)status;
    }
    virtual void refused(HttpRefusal refusal, uint64_t count) {
        (void)refusal;
        (void)count;
    }
    virtual void connectionOpened() {}
    virtual void connectionClosed() {}
};

} // namespace server
