#pragma once
// A one-way signal that ends a wait early: the server's draw ticker wakes as soon as it is stopping.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace server {

class StopSignal {
public:
    void raise() {
        {
            std::lock_guard lock(mutex_);
            raised_ = true;
        }
        wake_.notify_all();
    }
    // Waits until the moment; false when the signal came first (or had come already).
    bool waitUntil(std::chrono::steady_clock::time_point moment) {
        std::unique_lock lock(mutex_);
        return !wake_.wait_until(lock, moment, [this] { return raised_; });
    }
    bool waitFor(std::chrono::steady_clock::duration duration) {
        return waitUntil(std::chrono::steady_clock::now() + duration);
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool raised_ = false;
};

} // namespace server
