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

bool CpuRunsAvx2()
{
    // The compiler's check also asks the operating system, through XGETBV.
    static const bool runsAvx2 = __builtin_cpu_supports("avx2");
    return runsAvx2;
}

}  // namespace platform
