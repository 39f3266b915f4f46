// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/worker_threads.h"

#include "simulation/symmetric_eigenvalues.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>

#if defined(__linux__)
#include <fstream>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace tarvodex::simulation {

namespace {

// Room kept free for what a run allocates besides its threads: the summary's columns, the
// caller's own work, a library loaded on the way.
constexpr std::size_t kReserve = std::size_t{64} << 20;

std::atomic<unsigned> threadsSeen{0};

#if defined(__linux__)
std::size_t AddressSpaceUsed() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t DefaultStackSize() {
    pthread_attr_t attributes;
    std::size_t size = std::size_t{8} << 20;
    if (pthread_attr_init(&attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
    }
    return size;
}
#endif

} // namespace

unsigned UsableCores() {
#if defined(__linux__)
    cpu_set_t mask;
    if (sched_getaffinity(0, sizeof mask, &mask) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&mask)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

std::optional<std::size_t> AddressSpaceLeft() {
#if defined(__linux__)
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    const auto allowed = static_cast<std::size_t>(limit.rlim_cur);
    const std::size_t used = AddressSpaceUsed();
    return allowed > used ? allowed - used : 0;
#else
    return std::nullopt;
#endif
}

std::size_t AddressSpacePerThread() {
    std::size_t bytes = LapackScratchPerThread();
#if defined(__linux__)
    bytes += DefaultStackSize();
#endif
#if defined(__GLIBC__)
    // glibc gives each new thread an arena of its own, reserved 64 MiB at a time.
    bytes += std::size_t{64} << 20;
#endif
    return bytes;
}

unsigned ReplicationThreads(unsigned requested, std::size_t replications) {
    const unsigned cores = UsableCores();
    unsigned threads = requested == 0 ? cores : std::min(requested, cores);
    if (replications < threads)
        threads = static_cast<unsigned>(std::max<std::size_t>(1, replications));
    if (!AddressSpaceLeft())
        return threads;
    // Asked first, as it loads LAPACK where that is not loaded yet, whose mapping counts too.
    const std::size_t perThread = std::max<std::size_t>(1, AddressSpacePerThread());
    const std::optional<std::size_t> left = AddressSpaceLeft();
    if (!left)
        return threads;
    if (*left < kReserve)
        throw std::bad_alloc();
    const std::size_t room = *left - kReserve;
    // The calling thread has its stack and arena already; it needs LAPACK's buffer unless an
    // earlier run's thread left one.
    const unsigned seen = threadsSeen.load();
    const std::size_t first = seen == 0 ? LapackScratchPerThread() : 0;
    if (room < first)
        throw std::bad_alloc();
    const std::size_t helpers = (seen > 1 ? seen - 1 : 0) + (room - first) / perThread;
    return static_cast<unsigned>(std::min<std::size_t>(threads, 1 + helpers));
}

void NoteReplicationThreads(unsigned threads) {
    unsigned seen = threadsSeen.load();
    while (seen < threads && !threadsSeen.compare_exchange_weak(seen, threads)) {
    }
}

} // namespace tarvodex::simulation
