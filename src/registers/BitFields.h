// Named bit fields of GX register values, declared once and read through
// small accessors: GenMode::CullMode(value) instead of a shift and a mask at
// every use.
#pragma once

#include <cstdint>

#define DECL_BITS(Field, start, bits)                                          \
    constexpr uint32_t Field(uint32_t value)                                   \
    {                                                                          \
        return uint32_t((value >> (start)) & ((uint64_t(1) << (bits)) - 1));   \
    }
