#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace codec {

// A fixed set of worker threads that run the parts of one job at a time. The caller takes part
// in its own job, so a pool of n workers runs n + 1 parts at once. While the pool is busy with
// another caller's job (or when run() is called from inside a job), run() does all the parts on
// the calling thread: it never waits for another job and never deadlocks.
class ThreadPool {
  public:
    explicit ThreadPool(int workers);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Runs work(part) for every part in 0..parts-1 and returns when all have ended. Rethrows the
    // failure of the lowest failed part; the other parts still run to their end.
    void run(int parts, const std::function<void(int)>& work);

    int workers() const { return static_cast<int>(threads_.size()); }

    // The pool that the codec's parallel work shares: the usable CPUs, at most 4 threads in all
    // (3 workers and the caller), started on first use.
    static ThreadPool& shared();

  private:
    void workerLoop();
    // Takes and runs parts of the current job until none is left.
    void runParts(std::unique_lock<std::mutex>& lock);

    std::vector<std::thread> threads_;
    std::mutex busy_;  // held by the caller whose job the pool runs

    std::mutex mutex_;  // guards everything below
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* work_ = nullptr;
    std::vector<std::exception_ptr> failures_;
    int parts_ = 0;
    int next_ = 0;     // the next part to hand out
    int running_ = 0;  // parts handed out and not finished
    uint64_t job_ = 0;
    bool stop_ = false;
};

// The CPUs this process may run on (its affinity mask), at least 1.
int usableCpuCount();

// The threads the shared pool runs work on, the caller included: the usable CPUs, at most 4.
int sharedThreadCount();

}  // namespace codec
