// SPDX-License-Identifier: GPL-3.0-or-later
// How many threads a run of replications starts: no more than the cores this process may run on
// (its affinity mask, as batch systems and taskset set it), than the number asked for, and, under
// an address-space limit (ulimit -v), than the limit leaves room for. Each thread takes far more
// address space than it touches (its stack, its own malloc arena, LAPACK's scratch buffer), and
// OpenBLAS waits forever for a buffer it cannot map, so the room is counted before the threads
// start rather than found missing on the way.
#pragma once

#include <cstddef>
#include <optional>

namespace tarvodex::simulation {

// The cores this process may run on: its affinity mask where the system keeps one, else every
// core; at least 1.
unsigned UsableCores();

// The address space that the limit still leaves this process, in bytes; nothing without a limit.
std::optional<std::size_t> AddressSpaceLeft();

// What one more thread of a run reserves before it allocates anything of its own.
std::size_t AddressSpacePerThread();

// The threads for `replications` replications when `requested` are asked for (0: every usable
// core). Under a limit, threads that earlier runs had at once cost nothing new (their arenas and
// buffers stay), and each further one needs AddressSpacePerThread(). Throws std::bad_alloc when
// the limit leaves no room even for the calling thread's LAPACK buffer.
unsigned ReplicationThreads(unsigned requested, std::size_t replications);

// Tells the count above that `threads` threads ran replications at once.
void NoteReplicationThreads(unsigned threads);

} // namespace tarvodex::simulation
