/*
 * Gives the time from the machine or from a clock moved by hand, and lets a thread wait for a due
 * moment or a stop. The base wait measures what is left and blocks for that long; the manual
 * clock's sleepers block until a move, made under the mutex they share, brings their time.
 */
#include "clock/clock.h"

#include <chrono>

namespace clocks {
namespace {

class SystemClock final : public Clock {
public:
    int64_t unixSeconds() const override {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    }
    int64_t monotonicMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

} // namespace

bool Clock::sleepUntilMs(int64_t dueMs, const std::stop_token& stop) const {
    std::mutex mutex;
    std::condition_variable_any stopped;
    std::unique_lock lock(mutex);
    // The stop is looked at before the time, so a stop already asked for gives false even when
    // dueMs has passed.
    while (!stop.stop_requested()) {
        const int64_t leftMs = dueMs - monotonicMs();
        if (leftMs <= 0) {
            return true;
        }
        // Wakes early only for the stop; the loop reads the clock again after any wake.
        stopped.wait_for(lock, stop, std::chrono::milliseconds(leftMs), [] { return false; });
    }
    return false;
}

const Clock& systemClock() {
    static const SystemClock clock;
    return clock;
}

bool ManualClock::sleepUntilMs(int64_t dueMs, const std::stop_token& stop) const {
    std::unique_lock lock(sleepMutex_);
    // The lock is given up only once the wait has begun, so a thread that sees this count in
    // sleepingThreads() can move the clock and still wake the sleeper.
    ++sleepers_;
    // The result is the condition's last value: a time already reached gives true even after a
    // stop.
    const bool due = moved_.wait(lock, stop, [&] { return monotonicMs_.load() >= dueMs; });
    --sleepers_;
    return due;
}

template <typename Change>
void ManualClock::move(Change change) {
    {
        std::lock_guard lock(sleepMutex_);
        change();
    }
    // Sleepers may have different due times, so all wake and each checks its own.
    moved_.notify_all();
}

void ManualClock::setUnixSeconds(int64_t seconds) {
    move([&] { unixMs_ = seconds * 1000; });
}

void ManualClock::setMonotonicMs(int64_t milliseconds) {
    move([&] { monotonicMs_ = milliseconds; });
}

void ManualClock::advanceMs(int64_t milliseconds) {
    move([&] {
        unixMs_ += milliseconds;
        monotonicMs_ += milliseconds;
    });
}

int ManualClock::sleepingThreads() const {
    std::lock_guard lock(sleepMutex_);
    return sleepers_;
}

} // namespace clocks
