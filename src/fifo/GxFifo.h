// The 2 MiB staging buffer that collects the host's FIFO blocks until each
// command at its front is complete.
#pragma once

#include <cstdint>

constexpr uint32_t kFifoSize = 0x200000;

struct GxFifo {
    uint8_t* buffer = nullptr;  // null before GXOpen, after GXClose or a failed allocation
    uint8_t* readPointer = nullptr;
    uint32_t pendingBytes = 0;
    // A command longer than the buffer can never be complete; its bytes are
    // dropped as they arrive, so the commands after it still run.
    uint64_t bytesToDrop = 0;
};

extern GxFifo gxFifo;

void CreateFifo();
void FreeFifo();

// Bytes at an offset from the first pending byte; 0 beyond the pending bytes.
uint8_t PeekByte(uint32_t offset);
uint16_t Peek16(uint32_t offset);
uint32_t Peek32(uint32_t offset);

// True when the first pending command and at least one byte more are there.
bool IsCommandComplete();

// Moves the pending bytes to the start of the buffer.
void CompactFifo();

void WriteFifo(const uint8_t* data, uint32_t length);
