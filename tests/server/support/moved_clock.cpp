#include "tests/server/support/moved_clock.h"

#include <cstdlib>
#include <filesystem>

namespace servertest {
namespace {

constexpr const char* kLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

} // namespace

MovedClock::MovedClock(int64_t aheadSeconds) : path_(directory_.file("clock")) {
    set(aheadSeconds);
}

std::vector<std::string> MovedClock::environment() const {
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    return {
        std::string("LD_PRELOAD=") + kLibrary,
        "FAKETIME_TIMESTAMP_FILE=" + path_,
        "FAKETIME_NO_CACHE=1",            // the file is read at every look, so a move is seen at once
        "FAKETIME_DONT_FAKE_MONOTONIC=1", // the waits and time-outs keep their length
        "FAKETIME_DISABLE_SHM=1",         // nothing is left behind by a server that is killed
        // The sanitizer build's runtime then does not come first; that is as meant.
        std::string("ASAN_OPTIONS=") + (sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0",
    };
}

void MovedClock::set(int64_t aheadSeconds) {
    // Written beside and renamed, so that the server never reads half a file.
    const std::string next = path_ + ".next";
    testsupport::writeFile(next, (aheadSeconds >= 0 ? "+" : "") + std::to_string(aheadSeconds) + "\n");
    std::filesystem::rename(next, path_);
}

} // namespace servertest
