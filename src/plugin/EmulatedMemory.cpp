/*
 * Reads big-endian values and byte runs from emulated memory, which needs pluginState.ramBase to
 * be set first. Wider reads are built from single bytes, so they need no alignment and wrap byte
 * by byte.
 */
#include "plugin/EmulatedMemory.h"

#include "plugin/PluginState.h"

#include <cstring>

uint8_t* RamPointer(uint32_t address)
{
    return pluginState.ramBase + (address & kRamMask);
}

uint8_t RamRead8(uint32_t address)
{
    return *RamPointer(address);
}

uint16_t RamRead16(uint32_t address)
{
    return uint16_t((RamRead8(address) << 8) | RamRead8(address + 1));
}

uint32_t RamRead32(uint32_t address)
{
    return (uint32_t(RamRead8(address)) << 24) | (uint32_t(RamRead8(address + 1)) << 16) |
           (uint32_t(RamRead8(address + 2)) << 8) | RamRead8(address + 3);
}

void RamCopyOut(uint32_t address, uint8_t* destination, uint32_t size)
{
    while (size > 0) {
        const uint32_t offset = address & kRamMask;
        // Ends the run at the end of memory: offset 0x1FFFFF0 with size 0x20 copies 0x10 bytes,
        // then continues at offset 0.
        const uint32_t run = size < kRamSize - offset ? size : kRamSize - offset;
        std::memcpy(destination, pluginState.ramBase + offset, run);
        destination += run;
        address += run;
        size -= run;
    }
}
