#include "util/thread_pool.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>

namespace codec {

namespace {

// The pool whose part this thread is running, if any: a job started from inside a part runs on
// the caller (a worker would wait for itself, and the caller already holds the pool's busy lock).
thread_local const ThreadPool* partOf = nullptr;

// Marks the thread as running a part of `pool` for the object's life.
class InPart {
  public:
    explicit InPart(const ThreadPool* pool) : saved_(partOf) { partOf = pool; }
    ~InPart() { partOf = saved_; }
    InPart(const InPart&) = delete;
    InPart& operator=(const InPart&) = delete;

  private:
    const ThreadPool* saved_;
};

}  // namespace

ThreadPool::ThreadPool(int workers) {
    threads_.reserve(static_cast<size_t>(std::max(0, workers)));
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void ThreadPool::runParts(std::unique_lock<std::mutex>& lock) {
    while (next_ < parts_) {
        const int part = next_++;
        ++running_;
        const std::function<void(int)>& work = *work_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            const InPart inPart(this);
            work(part);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure) failures_[static_cast<size_t>(part)] = failure;
        if (--running_ == 0 && next_ == parts_) done_.notify_all();
    }
}

void ThreadPool::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    uint64_t seen = 0;
    while (true) {
        wake_.wait(lock, [&] { return stop_ || (job_ != seen && next_ < parts_); });
        if (stop_) return;
        seen = job_;
        runParts(lock);
    }
}

void ThreadPool::run(int parts, const std::function<void(int)>& work) {
    if (parts <= 0) return;
    // Inside a part of this pool the caller may hold busy_ already: trying it again would be
    // undefined, so that case never tries it.
    std::unique_lock<std::mutex> busy;
    if (parts > 1 && !threads_.empty() && partOf != this) {
        busy = std::unique_lock<std::mutex>(busy_, std::try_to_lock);
    }
    if (!busy.owns_lock()) {
        std::exception_ptr first;
        for (int part = 0; part < parts; ++part) {
            try {
                work(part);
            } catch (...) {
                if (!first) first = std::current_exception();
            }
        }
        if (first) std::rethrow_exception(first);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    work_ = &work;
    failures_.assign(static_cast<size_t>(parts), nullptr);
    parts_ = parts;
    next_ = 0;
    running_ = 0;
    ++job_;
    wake_.notify_all();
    runParts(lock);
    done_.wait(lock, [&] { return running_ == 0 && next_ == parts_; });
    work_ = nullptr;
    std::vector<std::exception_ptr> failures;
    failures.swap(failures_);
    lock.unlock();
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

int usableCpuCount() {
    // The affinity mask, not the machine: under taskset or in a container of two CPUs the
    // process may run on fewer cores than the machine has. The mask is sized for any count.
    for (size_t cpus = 1024; cpus <= (size_t{1} << 20); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr) break;
        const size_t bytes = CPU_ALLOC_SIZE(cpus);
        const int result = sched_getaffinity(0, bytes, set);
        const int count = result == 0 ? CPU_COUNT_S(bytes, set) : 0;
        const bool tooSmall = result != 0 && errno == EINVAL;
        CPU_FREE(set);
        if (count > 0) return count;
        if (!tooSmall) break;
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int sharedThreadCount() {
    return std::clamp(usableCpuCount(), 1, 4);
}

ThreadPool& ThreadPool::shared() {
    // Never destroyed: work still running while the process exits (a caller's thread, or a
    // static object's destructor) keeps a live pool rather than one whose threads are gone.
    static ThreadPool* const pool = new ThreadPool(sharedThreadCount() - 1);
    return *pool;
}

}  // namespace codec
