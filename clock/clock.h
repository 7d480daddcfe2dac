#pragma once
// The one seam for time. Everything that reads the time takes a Clock, so tests set the time instead of
// sleeping and replays run at any speed.
//
//   unixSeconds   wall time: whole seconds since 1970-01-01 00:00:00 UTC
//   monotonicMs   a count of milliseconds that never goes back, from an arbitrary start
//   tickCountMs   the 32-bit millisecond tick count since the system started, wrapping as the system's

#include <atomic>
#include <cstdint>

namespace clocks {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t unixSeconds() const = 0;
    virtual int64_t monotonicMs() const = 0;
    uint32_t tickCountMs() const { return static_cast<uint32_t>(monotonicMs()); }
};

// The machine's clocks (system_clock and steady_clock); lives as long as the process.
const Clock& systemClock();

// A clock that moves only when told. Safe to read from other threads while a test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t unixSeconds = 0, int64_t monotonicMs = 0)
        : unixMs_(unixSeconds * 1000), monotonicMs_(monotonicMs) {}

    int64_t unixSeconds() const override { return floorDiv(unixMs_.load(), 1000); }
    int64_t monotonicMs() const override { return monotonicMs_.load(); }

    void setUnixSeconds(int64_t seconds) { unixMs_ = seconds * 1000; }
    void setMonotonicMs(int64_t milliseconds) { monotonicMs_ = milliseconds; }
    // Moves the wall clock and the monotonic clock on together.
    void advanceMs(int64_t milliseconds) {
        unixMs_ += milliseconds;
        monotonicMs_ += milliseconds;
    }
    void advanceSeconds(int64_t seconds) { advanceMs(seconds * 1000); }

private:
    static int64_t floorDiv(int64_t value, int64_t divisor) {
        return value / divisor - (value % divisor < 0 ? 1 : 0);
    }

    std::atomic<int64_t> unixMs_;
    std::atomic<int64_t> monotonicMs_;
};

} // namespace clocks
