/*
 * Takes zero-filled pages straight from VirtualAlloc and releases the whole allocation at once,
 * ignoring null.
 */
#include "platform/ScratchMemory.h"

#include <windows.h>

namespace platform {

void* AllocateScratch(size_t size)
{
    return VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE);
}

void FreeScratch(void* memory)
{
    if (memory)
        VirtualFree(memory, 0, MEM_RELEASE);
}

}  // namespace platform
