#pragma once
// The millisecond tick count since the system started, as a 32-bit count that wraps like the system's.

#include <chrono>
#include <cstdint>

namespace text {

inline uint32_t tickCountMs() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

} // namespace text
