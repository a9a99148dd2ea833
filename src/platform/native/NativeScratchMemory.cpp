#include "platform/ScratchMemory.h"

#include <cstdlib>

namespace platform {

// Page-aligned, as the Windows pages are.
constexpr size_t kPageSize = 4096;

void* AllocateScratch(size_t size)
{
    return std::aligned_alloc(kPageSize, (size + kPageSize - 1) / kPageSize * kPageSize);
}

void FreeScratch(void* memory)
{
    std::free(memory);
}

}  // namespace platform
