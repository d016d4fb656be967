#include "util/thread_pool.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace codec::test {
namespace {

// Every part runs once, on as many jobs in a row as a search makes, and part counts above and
// below the number of threads.
TEST(ThreadPool, RunsEveryPartOnce) {
    ThreadPool pool(3);
    for (int parts : {1, 2, 4, 9, 64}) {
        for (int job = 0; job < 20; ++job) {
            std::vector<std::atomic<int>> counts(static_cast<size_t>(parts));
            pool.run(parts, [&](int part) { ++counts[static_cast<size_t>(part)]; });
            for (int part = 0; part < parts; ++part) ASSERT_EQ(counts[part], 1) << parts;
        }
    }
    pool.run(0, [](int) { FAIL(); });
}

// The lowest failed part's exception comes back after all parts have run, and the pool still
// works afterwards.
TEST(ThreadPool, RethrowsTheLowestFailure) {
    ThreadPool pool(3);
    std::atomic<int> ran = 0;
    try {
        pool.run(8, [&](int part) {
            ++ran;
            if (part == 3 || part == 6) throw std::runtime_error("part " + std::to_string(part));
        });
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "part 3");
    }
    EXPECT_EQ(ran, 8);
    ran = 0;
    pool.run(8, [&](int) { ++ran; });
    EXPECT_EQ(ran, 8);
}

// A job started from inside a job, and jobs from several threads at once, run to completion
// (on the caller when the pool is busy) instead of waiting for each other.
TEST(ThreadPool, NestedAndConcurrentCallers) {
    ThreadPool pool(2);
    std::atomic<int> inner = 0;
    pool.run(4, [&](int) { pool.run(5, [&](int) { ++inner; }); });
    EXPECT_EQ(inner, 20);

    std::atomic<int> total = 0;
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c) {
        callers.emplace_back([&] {
            for (int job = 0; job < 50; ++job) pool.run(6, [&](int) { ++total; });
        });
    }
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(total, 4 * 50 * 6);
}

// Work that runs while the process exits, from a static object made before the shared pool (so
// destroyed after it would be), still finds the pool whole. Its own process: a fresh run of this
// test, whose shared pool is first used here.
TEST(ThreadPool, SharedPoolOutlivesStaticObjects) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct UsesPoolAtExit {
        ~UsesPoolAtExit() {
            std::atomic<int> ran = 0;
            ThreadPool::shared().run(16, [&](int) { ++ran; });
            if (ran != 16) std::_Exit(3);
        }
    };
    EXPECT_EXIT(
        {
            static UsesPoolAtExit user;
            std::atomic<int> ran = 0;
            ThreadPool::shared().run(8, [&](int) { ++ran; });
            std::exit(ran == 8 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ThreadPool, SharedPoolHasAtMostFourThreads) {
    EXPECT_GE(sharedThreadCount(), 1);
    EXPECT_LE(sharedThreadCount(), 4);
    EXPECT_EQ(ThreadPool::shared().workers(), sharedThreadCount() - 1);
}

// The counts follow the CPUs the process may use, as taskset or a container restricts them, not
// the machine's cores. Affinity is per thread, and the counts read the calling thread's mask.
TEST(ThreadPool, CountsFollowTheAffinityMask) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(usableCpuCount(), CPU_COUNT(&saved));
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &saved)) allowed.push_back(cpu);
    }
    for (size_t n = 1; n <= std::min<size_t>(allowed.size(), 6); ++n) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (size_t i = 0; i < n; ++i) CPU_SET(allowed[i], &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        EXPECT_EQ(usableCpuCount(), static_cast<int>(n));
        EXPECT_EQ(sharedThreadCount(), std::min(static_cast<int>(n), 4));
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);

    // A process held to one CPU starts its shared pool without workers: the caller does all.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(allowed.front(), &one);
            if (sched_setaffinity(0, sizeof one, &one) != 0) std::exit(2);
            std::exit(ThreadPool::shared().workers() == 0 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace codec::test
