// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/replications.h"
#include "simulation/worker_threads.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <new>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace tarvodex::simulation {
namespace {

struct Workspace {
    int Unused = 0;
};

#if defined(__linux__)
// Runs `replications` replications that write their number, and says how many threads ran them
// (each thread makes one work space before it takes a replication).
unsigned ThreadsThatRan(unsigned requested, std::size_t replications = 64) {
    std::atomic<unsigned> threads{0};
    const auto all = RunEachReplication(
        replications, 1, {nullptr, nullptr, requested},
        [&] {
            ++threads;
            return Workspace{};
        },
        [](Workspace&, std::size_t r, double* out) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            *out = static_cast<double>(r);
        });
    EXPECT_TRUE(all && (*all)[replications - 1] == static_cast<double>(replications - 1));
    return threads.load();
}

// No more threads than the cores the affinity mask allows (as taskset and batch systems set it)
// and than asked for; threads inherit the mask of the thread that starts them.
TEST(WorkerThreadsTest, ThreadsHonourTheAffinityMaskAndTheRequest) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &original))
            cpus.push_back(cpu);
    struct Case {
        std::size_t Cores;
        unsigned Requested;
        unsigned Expected;
    };
    for (const Case& c :
         {Case{1, 0, 1}, Case{1, 4, 1}, Case{2, 0, 2}, Case{2, 1, 1}, Case{2, 64, 2}}) {
        if (c.Cores > cpus.size())
            continue;
        cpu_set_t mask;
        CPU_ZERO(&mask);
        for (std::size_t i = 0; i < c.Cores; ++i)
            CPU_SET(cpus[i], &mask);
        ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
        EXPECT_EQ(UsableCores(), c.Cores);
        EXPECT_EQ(ThreadsThatRan(c.Requested), c.Expected)
            << c.Cores << " cores, " << c.Requested << " asked for";
        ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    }
    // Never more threads than replications.
    EXPECT_EQ(ThreadsThatRan(0, 1), 1u);
}
#endif

// A thread that runs out of memory in a replication stops the others, and the caller gets the
// exception once they have ended; a helper that finds no memory for its work space leaves its
// share to the others, and the run completes.
TEST(WorkerThreadsTest, MemoryRunningOutInAHelperReachesTheCaller) {
    if (UsableCores() < 2)
        GTEST_SKIP() << "needs two cores";
    const std::thread::id caller = std::this_thread::get_id();
    constexpr std::size_t kReplications = 2000;
    std::atomic<std::size_t> done{0};
    const auto slow = [](Workspace&, std::size_t r, double* out) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        *out = static_cast<double>(r);
    };
    // The caller's first replication waits (a bounded while) for the helper to fail, so the
    // test does not rest on how soon a thread starts or how short a sleep is (under Wine a
    // sleep of 500 µs returns at once, and the caller did every replication before the helper
    // began).
    std::atomic<bool> helperFailed{false};
    EXPECT_THROW(RunEachReplication(
                     kReplications, 1, {nullptr, &done, 2}, [] { return Workspace{}; },
                     [&](Workspace& work, std::size_t r, double* out) {
                         if (std::this_thread::get_id() != caller) {
                             helperFailed = true;
                             throw std::bad_alloc();
                         }
                         for (int wait = 0; wait < 10000 && !helperFailed; ++wait)
                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
                         slow(work, r, out);
                     }),
                 std::bad_alloc);
    EXPECT_LT(done.load(), kReplications);

    const auto all = RunEachReplication(
        kReplications / 10, 1, {nullptr, nullptr, 2},
        [&] {
            if (std::this_thread::get_id() != caller)
                throw std::bad_alloc();
            return Workspace{};
        },
        slow);
    ASSERT_TRUE(all.has_value());
    for (std::size_t r = 0; r < all->size(); ++r)
        EXPECT_EQ((*all)[r], static_cast<double>(r));
}

} // namespace
} // namespace tarvodex::simulation
