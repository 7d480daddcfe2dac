#pragma once
// The test-control side of lottery-server (started with --test-control): request counts, draws on
// demand and a network that goes down and comes back; and the draws it holds, as a client reads them.

#include "draws/draw_record.h"
#include "tests/support/server_process.h"

#include <string>
#include <vector>

namespace testsupport {

// Options for a server that draws nothing by itself for a day, so that no draw falls within a test
// unless the test makes it, and that answers the test-control requests; further options follow.
ServerOptions quietServer(std::vector<std::string> more = {});

// A server that a client program given its deploy.ini finds first: on the primary endpoint's fixed port
// of a loopback address of the caller's own (so the port is free whatever else runs on this machine),
// drawing nothing by itself and answering the test-control requests, with the further options.
ServerOptions primaryEndpointServer(std::vector<std::string> more = {});

// How many requests the server has seen for a path ("/newphase") or a function ("fn:newestdraw").
int requestCount(const ServerProcess& server, const std::string& name);

// Makes the next draw now; true when the server drew.
bool drawNow(const ServerProcess& server);

// From now on every request's connection is closed without an answer (cut) or answered again; true
// when the server took it.
bool setNetworkCut(const ServerProcess& server, bool cut);

// What a relaying server (--source URL) made of one ask of its upstream, asked for at once through
// the test-control route: the outcome's name (server/relay.h: "added", "timeout", ...; empty when the
// route failed) and how many draws it added.
struct RelayAskResult {
    std::string outcome;
    int added = 0;
};
RelayAskResult askRelay(const ServerProcess& server);

// The server's newest `count` draws, newest first, through the client's recent-draws call; none when
// the call fails.
std::vector<draws::DrawRecord> newestDraws(const ServerProcess& server, int count);

} // namespace testsupport
