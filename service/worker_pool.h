#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmaro::service {

// A fixed number of threads for work that waits: requests waiting for the provider,
// so that the server's own threads never wait, and the upstream requests. A full
// queue refuses more work at once instead of piling it up.
class WorkerPool {
public:
    WorkerPool(unsigned threads, std::size_t maxQueued);
    // Work still queued is dropped; work that runs is waited for.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False when the queue is full.
    bool Submit(std::function<void()> work);

private:
    void Run();

    std::size_t maxQueued_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace velmaro::service
