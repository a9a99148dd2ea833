// Access to emulated main memory: 32 MiB, big-endian, every address reduced
// to its low 25 bits.
#pragma once

#include <cstdint>

constexpr uint32_t kRamSize = 0x2000000;
constexpr uint32_t kRamMask = kRamSize - 1;

uint8_t* RamPointer(uint32_t address);
uint8_t RamRead8(uint32_t address);
uint16_t RamRead16(uint32_t address);
uint32_t RamRead32(uint32_t address);

// Copies size bytes starting at address, wrapping from the last byte of
// emulated memory to the first.
void RamCopyOut(uint32_t address, uint8_t* destination, uint32_t size);

inline uint16_t ByteSwap16(uint16_t value)
{
    return uint16_t((value >> 8) | (value << 8));
}

inline uint32_t ByteSwap32(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}
