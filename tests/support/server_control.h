#pragma once
// The test-control side of lottery-server (started with --test-control): request counts and draws on
// demand.

#include "tests/support/server_process.h"

#include <string>
#include <vector>

namespace testsupport {

// Options for a server that draws nothing by itself for a day, so that no draw falls within a test
// unless the test makes it, and that answers the test-control requests; further options follow.
ServerOptions quietServer(std::vector<std::string> more = {});

// How many requests the server has seen for a path ("/newphase") or a function ("fn:newestdraw").
int requestCount(const ServerProcess& server, const std::string& name);

// Makes the next draw now; true when the server drew.
bool drawNow(const ServerProcess& server);

} // namespace testsupport
