// Reference pixels for the decoder tests, worked out per texel through the
// expansion tables, the way the formats are defined.
#pragma once

#include "plugin/ExpansionTables.h"
#include "textures/TextureDecoder.h"

#include <cstdint>

inline uint32_t Pixel(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    return alpha << 24 | red << 16 | green << 8 | blue;
}

// A 16-bit value read as a palette format (IA8, RGB565, RGB5A3), which is
// also how the texture formats of those names read their texels.
inline uint32_t ReferencePixel(uint32_t paletteFormat, uint16_t value)
{
    switch (paletteFormat) {
    case PaletteFormat::IA8:
        return Pixel(value >> 8, value & 0xFF, value & 0xFF, value & 0xFF);
    case PaletteFormat::RGB565:
        return Pixel(255, Convert5To8[value >> 11], Convert6To8[(value >> 5) & 0x3F], Convert5To8[value & 0x1F]);
    case PaletteFormat::RGB5A3:
        if (value & 0x8000)
            return Pixel(255, Convert5To8[(value >> 10) & 0x1F], Convert5To8[(value >> 5) & 0x1F],
                         Convert5To8[value & 0x1F]);
        return Pixel(Convert3To8[(value >> 12) & 7], Convert4To8[(value >> 8) & 0xF], Convert4To8[(value >> 4) & 0xF],
                     Convert4To8[value & 0xF]);
    default:
        return 0xFFFF00FF;
    }
}
