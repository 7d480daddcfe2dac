#pragma once
// Waiting in tests without an event loop: polls a condition that another thread or process makes true.

#include <chrono>
#include <thread>

namespace testsupport {

// True as soon as the condition holds; false when the timeout passes first.
template <typename Predicate>
bool waitUntil(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    constexpr auto kPollPeriod = std::chrono::milliseconds(2);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
    return true;
}

} // namespace testsupport
