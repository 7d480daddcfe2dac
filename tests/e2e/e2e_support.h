#pragma once
// What the end-to-end update tests share: a client in a directory of its own, the reference server on
// the primary endpoint's fixed port of a loopback address of the test's own, and release-sign run as
// the operator runs it.

#include "draws/server_api.h"
#include "tests/support/server_control.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_dir.h"

#include <string>
#include <vector>

namespace e2e {

inline const std::string kClientName = "Tessary平刷个位大小";

// A server on its own loopback address at the app-init endpoint's port, which a client with its
// deploy.ini finds first.
using testsupport::primaryServer;

// What the server's "init" announces, read as the client reads it.
draws::InitInfo announcedRelease(const testsupport::ServerProcess& server);

// The client runs with the server's deployment settings, answering OK to every question and writing
// every message into the transcript; the updater it starts does the same, with its window's ticks
// shortened (updater/window_options.h).
std::vector<std::string> clientEnvironment(const std::string& deployFile, const std::string& transcript);

// Runs release-sign with the arguments; its exit status.
int releaseSign(const std::vector<std::string>& arguments);

// The private half of the throw-away key the built client carries, as a 0600 file in the directory;
// empty when this build carries no such key.
std::string builtInPrivateKeyFile(const testsupport::TempDir& directory);

} // namespace e2e
