// One texel to one A8R8G8B8 pixel, through the channel expansion tables.
// Shared by the direct colour formats, the palettes and CMPR.
#pragma once

#include "plugin/ExpansionTables.h"

#include <cstdint>

inline uint16_t ReadBigEndian16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] << 8 | bytes[1]);
}

inline uint32_t ArgbPixel(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    return alpha << 24 | red << 16 | green << 8 | blue;
}

inline uint32_t IntensityAlphaPixel(uint32_t intensity, uint32_t alpha)
{
    return alpha << 24 | intensity * 0x010101u;
}

// High byte alpha, low byte intensity.
inline uint32_t Ia8Pixel(uint16_t value)
{
    return IntensityAlphaPixel(value & 0xFFu, uint32_t(value >> 8));
}

// Red bits 15 to 11, green 10 to 5, blue 4 to 0; opaque.
inline uint32_t Rgb565Pixel(uint16_t value)
{
    return ArgbPixel(255, Convert5To8[value >> 11], Convert6To8[(value >> 5) & 0x3F], Convert5To8[value & 0x1F]);
}

// Bit 15 set: opaque 5-5-5 colour. Clear: 3 bits of alpha, then 4-4-4 colour.
inline uint32_t Rgb5a3Pixel(uint16_t value)
{
    if (value & 0x8000)
        return ArgbPixel(255, Convert5To8[(value >> 10) & 0x1F], Convert5To8[(value >> 5) & 0x1F],
                         Convert5To8[value & 0x1F]);
    return ArgbPixel(Convert3To8[(value >> 12) & 0x7], Convert4To8[(value >> 8) & 0xF], Convert4To8[(value >> 4) & 0xF],
                     Convert4To8[value & 0xF]);
}
