// Sleeping on a clock: a manual clock wakes its sleepers when a test moves it to their time, and a stop
// cuts any sleep short, on the machine's clock too.
#include "clock/clock.h"
#include "tests/support/wait.h"

#include <chrono>
#include <gtest/gtest.h>
#include <stop_token>
#include <thread>

namespace clocks {
namespace {

using testsupport::waitUntil;

// Sleeps on its own thread; the outcome once the sleep is over.
class Sleeper {
public:
    Sleeper(const Clock& clock, int64_t milliseconds)
        : thread_([this, &clock, milliseconds] {
              woke_ = clock.sleepMs(milliseconds, stop_.get_token());
              wokeAtMs_ = clock.monotonicMs();
          }) {}
    ~Sleeper() {
        stop_.request_stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;

    void stop() { stop_.request_stop(); }
    // True when the sleep ran its time, false when a stop cut it short.
    bool outcome() {
        thread_.join();
        return woke_;
    }
    // The clock's monotonic time when the sleep was over; read after outcome().
    int64_t wokeAtMs() const { return wokeAtMs_; }

private:
    std::stop_source stop_;
    bool woke_ = false;
    int64_t wokeAtMs_ = -1;
    std::thread thread_;
};

TEST(ManualClockSleep, ASleeperWakesOnceTheClockReachesItsTime) {
    ManualClock clock(0, 1000);
    Sleeper sleeper(clock, 500);
    ASSERT_TRUE(waitUntil([&] { return clock.sleepingThreads() == 1; }));
    clock.advanceMs(499);
    EXPECT_EQ(clock.sleepingThreads(), 1);
    clock.setMonotonicMs(1500);
    EXPECT_TRUE(sleeper.outcome());
    EXPECT_EQ(sleeper.wokeAtMs(), 1500) << "woke before its time";
    EXPECT_EQ(clock.sleepingThreads(), 0);

    // A time already passed does not sleep at all.
    EXPECT_TRUE(clock.sleepUntilMs(1500, {}));
    EXPECT_TRUE(clock.sleepMs(0, {}));
}

TEST(ManualClockSleep, AStopCutsTheSleepShortAndTheClockStays) {
    ManualClock clock(100);
    Sleeper sleeper(clock, 1000);
    ASSERT_TRUE(waitUntil([&] { return clock.sleepingThreads() == 1; }));
    sleeper.stop();
    EXPECT_FALSE(sleeper.outcome());
    EXPECT_EQ(clock.monotonicMs(), 0);
    EXPECT_EQ(clock.unixSeconds(), 100);
}

TEST(SystemClockSleep, AStopCutsEvenALongSleepShort) {
    const Clock& clock = systemClock();
    Sleeper sleeper(clock, std::chrono::milliseconds(std::chrono::hours(1)).count());
    sleeper.stop();
    EXPECT_FALSE(sleeper.outcome());

    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_FALSE(clock.sleepMs(60'000, stopped.get_token()));
    EXPECT_TRUE(clock.sleepUntilMs(clock.monotonicMs() - 1, {}));
}

} // namespace
} // namespace clocks
