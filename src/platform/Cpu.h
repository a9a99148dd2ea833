// Processor features.
#pragma once

namespace platform {

bool CpuHasMmx();

}  // namespace platform
