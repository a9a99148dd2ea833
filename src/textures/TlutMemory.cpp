/*
 * Defines the 1 MiB of palette memory, zero-filled at program start.
 */
#include "textures/TlutMemory.h"

uint8_t tlutMemory[kTlutMemorySize];
