// Executes GX commands one at a time, from the FIFO or from display lists in
// emulated memory, through currentReader.
#pragma once

#include <cstdint>

// Display lists may call display lists down to this depth; deeper calls are
// skipped.
constexpr int kMaxDisplayListDepth = 16;
// Bytes of display-list commands that one call from the FIFO may execute, its
// nested calls included. Lists that call themselves many times over would
// otherwise keep the host's thread for hours.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// Fuzzing runs many inputs a second; huge lists only slow it down.
constexpr uint64_t kDisplayListByteBudget = 256ull << 10;
#else
constexpr uint64_t kDisplayListByteBudget = 64ull << 20;
#endif

void ExecuteCommand();
void CallDisplayList(uint32_t address, uint32_t size);
