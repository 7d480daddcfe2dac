#pragma once
// The one seam for time. Everything that reads the time, or waits for it, takes a Clock, so tests set
// the time instead of sleeping and replays run at any speed.
//
//   unixSeconds   wall time: whole seconds since 1970-01-01 00:00:00 UTC
//   monotonicMs   a count of milliseconds that never goes back, from an arbitrary start
//   tickCountMs   the 32-bit millisecond tick count since the system started, wrapping as the system's
//   sleepMs       blocks until the monotonic count has moved on so far, or until a stop is asked for

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

namespace clocks {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t unixSeconds() const = 0;
    virtual int64_t monotonicMs() const = 0;
    uint32_t tickCountMs() const { return static_cast<uint32_t>(monotonicMs()); }

    // Blocks the calling thread until monotonicMs() has reached dueMs; false when `stop` was asked for
    // first. This one waits on the machine's steady time, right for any clock that runs at its pace.
    virtual bool sleepUntilMs(int64_t dueMs, const std::stop_token& stop) const;
    bool sleepMs(int64_t milliseconds, const std::stop_token& stop) const {
        return sleepUntilMs(monotonicMs() + milliseconds, stop);
    }
};

// The machine's clocks (system_clock and steady_clock); lives as long as the process.
const Clock& systemClock();

// A clock that moves only when told. Safe to read, and to sleep on, from other threads while a test
// moves it: a sleeper wakes as soon as the clock is moved to or past its time.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t unixSeconds = 0, int64_t monotonicMs = 0)
        : unixMs_(unixSeconds * 1000), monotonicMs_(monotonicMs) {}

    int64_t unixSeconds() const override { return floorDiv(unixMs_.load(), 1000); }
    int64_t monotonicMs() const override { return monotonicMs_.load(); }
    bool sleepUntilMs(int64_t dueMs, const std::stop_token& stop) const override;

    void setUnixSeconds(int64_t seconds);
    void setMonotonicMs(int64_t milliseconds);
    // Moves the wall clock and the monotonic clock on together.
    void advanceMs(int64_t milliseconds);
    void advanceSeconds(int64_t seconds) { advanceMs(seconds * 1000); }

    // How many threads sleep on this clock now: a test moves the clock once the sleep has begun.
    int sleepingThreads() const;

private:
    static int64_t floorDiv(int64_t value, int64_t divisor) {
        return value / divisor - (value % divisor < 0 ? 1 : 0);
    }
    // Changes the time under the sleepers' lock, so that none misses the move, and wakes them.
    template <typename Change>
    void move(Change change);

    std::atomic<int64_t> unixMs_;
    std::atomic<int64_t> monotonicMs_;
    mutable std::mutex sleepMutex_;
    mutable std::condition_variable_any moved_;
    mutable int sleepers_ = 0; // guarded by sleepMutex_
};

} // namespace clocks
