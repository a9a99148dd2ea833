#include "platform/Cpu.h"

#include <cpuid.h>

namespace platform {

bool CpuHasMmx()
{
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return (edx & (1u << 23)) != 0;
}

}  // namespace platform
