// SPDX-License-Identifier: GPL-3.0-or-later
// The random stream of one replication: Boost's seed_seq spreads (seed, replication) over the
// engine's state, so every replication has its own numbers whichever thread runs it.
#pragma once

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/seed_seq.hpp>
#include <cstddef>
#include <cstdint>

namespace tarvodex::simulation {

inline boost::random::mt19937_64 ReplicationStream(std::uint64_t seed, std::size_t replication) {
    const auto r = static_cast<std::uint64_t>(replication);
    boost::random::seed_seq sequence{
        static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
        static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(r >> 32)};
    return boost::random::mt19937_64(sequence);
}

// The stream of bootstrap resample `resample`: a fifth word keeps it apart from the parallel
// analysis's replication of the same number and seed, so that a run with both has independent
// Monte-Carlo errors in its random eigenvalues and its intervals.
inline boost::random::mt19937_64 ResampleStream(std::uint64_t seed, std::size_t resample) {
    const auto r = static_cast<std::uint64_t>(resample);
    constexpr std::uint32_t kBootstrapDomain = 0xB0075;
    boost::random::seed_seq sequence{
        static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
        static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(r >> 32), kBootstrapDomain};
    return boost::random::mt19937_64(sequence);
}

// The stream of replication `replication` at step `step` of a retention method whose simulations
// are told apart by `domain` (one word per method): a method's numbers depend only on the seed,
// and no two methods, steps or replications share a stream.
inline boost::random::mt19937_64 MethodStream(std::uint64_t seed, std::uint32_t domain,
                                              std::size_t step, std::size_t replication) {
    const auto r = static_cast<std::uint64_t>(replication);
    boost::random::seed_seq sequence{static_cast<std::uint32_t>(seed),
                                     static_cast<std::uint32_t>(seed >> 32),
                                     static_cast<std::uint32_t>(r),
                                     static_cast<std::uint32_t>(r >> 32),
                                     domain,
                                     static_cast<std::uint32_t>(step)};
    return boost::random::mt19937_64(sequence);
}

} // namespace tarvodex::simulation
