// Float to integer conversion for values that come from the emulated program.
#pragma once

#include <cstdint>

// Truncates toward zero like a plain conversion. Values that do not fit, and
// NaN, give INT32_MIN, which is what the processor's own conversion gives;
// the plain conversion would be undefined for them.
inline int32_t TruncateToInt(float value)
{
    if (value > -2147483648.0f && value < 2147483648.0f)
        return int32_t(value);
    return INT32_MIN;
}
