// How much more memory the process may take: the least of what its
// address-space limit leaves (ulimit -v), what its control group leaves,
// and what the system has available (free memory the kernel can hand out,
// swap included). Large allocations are measured against it before they are
// tried, so that a scheme too large for the machine is refused with the
// figures instead of failing half way.
#pragma once

#include <cstdint>

namespace base {

// Bytes, -1 where a figure cannot be read or there is no limit. A mapping
// that is reserved but never touched (a thread's stack, a library's work
// buffer) counts against the address space only.
struct MemoryRoom {
    int64_t addressSpace = -1;  // what the address-space limit leaves
    int64_t memory = -1;        // the least of what the control group and the system leave
};
MemoryRoom UsableMemory();
// The least of them, -1 when none is known.
int64_t UsableMemoryBytes();

}  // namespace base
