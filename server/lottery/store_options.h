#pragma once
// How the store waits: one setting, shared by the store's connections and the command line.

namespace server {

struct StoreOptions {
    // How long a statement waits for another connection's write (another process's import) before it
    // fails; a draw then waits for the next tick. Tests shorten it to see that wait end.
    int busyTimeoutMs = 5000;
};

} // namespace server
