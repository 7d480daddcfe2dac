/*
 * Runs timed jobs and a periodic sweep on one thread of its own. Callers change the alarms, flags
 * or period under the mutex and wake the thread, which then works out afresh what is due and how
 * long to wait. Jobs and the sweep run with the mutex released, so they may set alarms themselves,
 * but a slow one holds up the rest.
 */
#include "server/http/alarm_clock.h"

#include <vector>

namespace server {

// thread_ is declared last in the class, so the other members are ready before run() starts.
AlarmClock::AlarmClock(std::function<void()> sweep) : sweep_(std::move(sweep)), thread_([this] { run(); }) {}

AlarmClock::~AlarmClock() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        // Lets run() drain the alarms left without waiting for their times; it returns once the
        // map is empty.
        ringingNow_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void AlarmClock::after(std::chrono::milliseconds delay, std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        alarms_.emplace(ringingNow_ ? Clock::time_point::min() : Clock::now() + delay, std::move(job));
    }
    wake_.notify_all();
}

void AlarmClock::ringAllNow() {
    {
        std::lock_guard lock(mutex_);
        ringingNow_ = true;
    }
    wake_.notify_all();
}

void AlarmClock::setSweepPeriod(std::chrono::milliseconds period) {
    {
        std::lock_guard lock(mutex_);
        sweepPeriod_ = period;
    }
    wake_.notify_all();
}

void AlarmClock::run() {
    auto lastSweep = Clock::now();
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto now = Clock::now();
        const auto nextSweep = lastSweep + sweepPeriod_;
        std::vector<std::function<void()>> due;
        while (!alarms_.empty() && (ringingNow_ || alarms_.begin()->first <= now)) {
            due.push_back(std::move(alarms_.begin()->second));
            alarms_.erase(alarms_.begin());
        }
        const bool sweep = !closing_ && now >= nextSweep;
        if (!due.empty() || sweep) {
            lock.unlock();
            for (auto& job : due) {
                job();
            }
            if (sweep) {
                lastSweep = now;
                sweep_();
            }
            lock.lock();
            // The jobs took time and may have set alarms, so the clock and the map are read again
            // before any wait.
            continue;
        }
        if (closing_ && alarms_.empty()) {
            return;
        }
        auto until = nextSweep;
        if (!alarms_.empty() && alarms_.begin()->first < until) {
            until = alarms_.begin()->first;
        }
        wake_.wait_until(lock, until);
    }
}

} // namespace server
