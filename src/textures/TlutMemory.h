// Palette memory, filled by BP palette (TLUT) loads; its entries stay
// big-endian as loaded.
#pragma once

#include <cstdint>

constexpr uint32_t kTlutMemorySize = 1 << 20;

extern uint8_t tlutMemory[kTlutMemorySize];
