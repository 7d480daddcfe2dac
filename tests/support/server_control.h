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

// The app-init endpoint's fixed port, where a client whose deploy.ini names an initHost looks first.
inline constexpr int kPrimaryInitPort = 19300;

// An address of the loopback network of this test's own, so that a client's fixed ports are free
// whatever else runs on this machine.
std::string ownLoopbackHost();

// A quiet server on ownLoopbackHost():kPrimaryInitPort that a client with its deploy.ini finds first.
ServerOptions primaryServer(std::vector<std::string> more = {});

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
