/*
 * Workers share one job queue under a mutex: post adds at the back, and each thread takes from the
 * front and runs the job unlocked, so a slow job holds up neither post nor the other workers.
 */
#include "server/http/worker_pool.h"

namespace server {

WorkerPool::WorkerPool(size_t threadCount) {
    for (size_t i = 0; i < threadCount; ++i) {
        threads_.emplace_back([this] { work(); });
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
}

void WorkerPool::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
            // Woken with an empty queue means closing, so queued jobs are finished before a thread
            // leaves.
            if (jobs_.empty()) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

} // namespace server
