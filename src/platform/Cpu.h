// Processor features.
#pragma once

namespace platform {

bool CpuHasMmx();

// Whether the processor runs AVX2 and the operating system keeps the AVX
// registers across task switches. Asked once, then remembered.
bool CpuRunsAvx2();

}  // namespace platform
