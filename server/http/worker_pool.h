#pragma once
// A fixed set of threads that run posted jobs in turn: the handlers that may block (the database, the
// forecasts, the relay's test-control ask) run here, never on the threads that move the connections'
// bytes.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class WorkerPool {
public:
    explicit WorkerPool(size_t threadCount);
    // Runs the jobs already posted, then joins the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(std::function<void()> job);

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

} // namespace server
