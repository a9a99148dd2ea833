// Register values that describe vertex formats, for the vertex pipeline
// tests.
#pragma once

#include <cstdint>

namespace gxtest {

// Descriptor low part (CP 0x50): two-bit modes, 0 absent, 1 direct, 2 8-bit
// index, 3 16-bit index.
inline uint32_t DescriptorLow(uint32_t position, uint32_t normal = 0, uint32_t color0 = 0, uint32_t color1 = 0,
                              bool posMatrixIndex = false, uint32_t texMatrixIndices = 0)
{
    return uint32_t(posMatrixIndex) | texMatrixIndices << 1 | position << 9 | normal << 11 | color0 << 13 |
           color1 << 15;
}

// Descriptor high part (CP 0x60): the mode of texture coordinate t.
inline uint32_t DescriptorHigh(uint32_t t, uint32_t mode)
{
    return mode << (2 * t);
}

struct VatAFields {
    uint32_t posElements = 1, posFormat = 3, posFrac = 0;
    uint32_t normalElements = 0, normalFormat = 1;
    uint32_t color0Elements = 1, color0Format = 5;
    uint32_t color1Elements = 1, color1Format = 5;
    uint32_t tex0Elements = 1, tex0Format = 3, tex0Frac = 0;
};

inline uint32_t VatA(const VatAFields& f)
{
    return f.posElements | f.posFormat << 1 | f.posFrac << 4 | f.normalElements << 9 | f.normalFormat << 10 |
           f.color0Elements << 13 | f.color0Format << 14 | f.color1Elements << 17 | f.color1Format << 18 |
           f.tex0Elements << 21 | f.tex0Format << 22 | f.tex0Frac << 25;
}

// VAT B: texture coordinate 1's elements, format and fraction.
inline uint32_t VatBTex1(uint32_t elements, uint32_t format, uint32_t frac)
{
    return elements | format << 1 | frac << 4;
}

}  // namespace gxtest
