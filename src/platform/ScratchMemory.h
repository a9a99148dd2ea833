// Large scratch buffers taken straight from the system: committed,
// read-write pages on Windows, plain allocations elsewhere.
#pragma once

#include <cstddef>

namespace platform {

// Null when the memory cannot be had.
void* AllocateScratch(size_t size);
// Null is ignored.
void FreeScratch(void* memory);

}  // namespace platform
