#pragma once
// A server process's wall clock, set by the test while the server runs (libfaketime, Debian's faketime
// package): the environment to start the server with, and the seconds its clock is ahead of the real
// one (behind when negative), read again at every look at the time. The monotonic clock stays real, so
// waits and time-outs keep their length.

#include "tests/support/temp_dir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace servertest {

class MovedClock {
public:
    explicit MovedClock(int64_t aheadSeconds = 0);

    // Entries for ServerOptions::environment.
    std::vector<std::string> environment() const;
    // From the server's next look at the time on.
    void set(int64_t aheadSeconds);

private:
    testsupport::TempDir directory_;
    std::string path_;
};

} // namespace servertest
