#pragma once
// One thread that runs short jobs at their time: resuming an answer that waits (a delay, a paced
// download) and the regular sweep of connections whose client keeps them waiting.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace server {

class AlarmClock {
public:
    using Clock = std::chrono::steady_clock;

    // `sweep` runs once a sweep period (a second until set) for as long as the clock runs.
    explicit AlarmClock(std::function<void()> sweep);
    // Runs every alarm still set at once, then stops.
    ~AlarmClock();
    AlarmClock(const AlarmClock&) = delete;
    AlarmClock& operator=(const AlarmClock&) = delete;

    void after(std::chrono::milliseconds delay, std::function<void()> job);
    // Every alarm set, and every one set from now on, runs without waiting.
    void ringAllNow();
    // The time from one sweep to the next, from the last sweep on.
    void setSweepPeriod(std::chrono::milliseconds period);

private:
    void run();

    std::function<void()> sweep_;
    std::mutex mutex_;
    Clock::duration sweepPeriod_ = std::chrono::seconds(1);
    std::condition_variable wake_;
    std::multimap<Clock::time_point, std::function<void()>> alarms_;
    bool ringingNow_ = false;
    bool closing_ = false;
    std::thread thread_;
};

} // namespace server
