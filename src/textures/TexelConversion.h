// Texel values to A8R8G8B8 pixels, with exactly the channel expansion
// tables' values. Shared by the intensity and direct colour formats, the
// palettes and CMPR.
#pragma once

#include <cstdint>

inline uint16_t ReadBigEndian16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] << 8 | bytes[1]);
}

inline uint32_t IntensityAlphaPixel(uint32_t intensity, uint32_t alpha)
{
    return alpha << 24 | intensity * 0x010101u;
}

// Texels converted in 16-bit arithmetic that gives the expansion tables'
// values without look-ups, for the decoders' loops over a block, which the
// compiler vectorises: a pixel as its two 16-bit halves, blue | green << 8
// and red | alpha << 8.
struct PixelHalves {
    uint16_t blueGreen;
    uint16_t redAlpha;
};

// The n-bit field at bit `from` of a 16-bit value, expanded to 8 bits: moved
// to bit `at` and masked, then one high multiplication, floor(placed * m /
// 2^16). The multiplier rounds 255 / (2^n - 1) * 2^(16 - at) up; the
// static_assert checks that it gives the expansion tables' value
// floor(v * 255 / (2^n - 1)) for every v. Every step stays in 16 bits, so
// that the vectorised loops keep eight texels to a vector.
template <uint32_t bits, uint32_t from, uint32_t at>
struct FieldExpansion {
    static constexpr uint32_t kMax = (1u << bits) - 1;
    static constexpr uint32_t kMultiplier = ((255u << (16 - at)) + kMax - 1) / kMax;

    static constexpr bool MatchesTheTables()
    {
        for (uint32_t v = 0; v <= kMax; ++v)
            if (((v << at) * kMultiplier >> 16) != v * 255 / kMax)
                return false;
        return true;
    }
    static_assert(from + bits <= 16 && at + bits <= 16 && kMultiplier < (1u << 16) && MatchesTheTables(),
                  "no high multiplication expands the field at this bit exactly");

    static uint16_t Expand(uint16_t value)
    {
        const uint16_t moved = at >= from ? uint16_t(value << (at - from)) : uint16_t(value >> (from - at));
        const uint16_t placed = uint16_t(moved & kMax << at);
        return uint16_t(uint32_t(placed) * kMultiplier >> 16);
    }
};

// High byte alpha, low byte intensity: the value is already the high half.
inline PixelHalves Ia8Halves(uint16_t value)
{
    return {uint16_t((value & 0xFF) * 0x0101), value};
}

// Red bits 15 to 11, green 10 to 5, blue 4 to 0; opaque.
inline PixelHalves Rgb565Halves(uint16_t value)
{
    const uint16_t blue = FieldExpansion<5, 0, 8>::Expand(value);
    const uint16_t green = FieldExpansion<6, 5, 5>::Expand(value);
    const uint16_t red = FieldExpansion<5, 11, 9>::Expand(value);
    return {uint16_t(blue | green << 8), uint16_t(red | 0xFF00)};
}

// RGB5A3 with bit 15 set: opaque 5-5-5 colour, 1rrrrrgggggbbbbb. The three
// fields are expanded from the same bit, so that they share the mask and the
// multiplier: fewer constants for the vectorised loops to keep in registers.
inline PixelHalves Rgb555Halves(uint16_t value)
{
    const uint16_t blue = FieldExpansion<5, 0, 8>::Expand(value);
    const uint16_t green = FieldExpansion<5, 5, 8>::Expand(value);
    const uint16_t red = FieldExpansion<5, 10, 8>::Expand(value);
    return {uint16_t(blue | green << 8), uint16_t(red | 0xFF00)};
}

// RGB5A3 with bit 15 clear, 0aaarrrrggggbbbb: the 4-bit channels times 17,
// blue and green together in their own bytes.
inline PixelHalves Rgb4443Halves(uint16_t value)
{
    const uint16_t blueGreen = uint16_t(((value & 0x000F) | (value << 4 & 0x0F00)) * 17);
    const uint16_t red = FieldExpansion<4, 8, 8>::Expand(value);
    const uint16_t alpha = FieldExpansion<3, 12, 12>::Expand(value);
    return {blueGreen, uint16_t(red | alpha << 8)};
}

// Both readings are worked out and bit 15 picks one without a branch: the
// compiler turns the choice into masks, so that texels that mix the readings
// cost no mispredictions.
inline PixelHalves Rgb5a3Halves(uint16_t value)
{
    const PixelHalves opaque = Rgb555Halves(value), translucent = Rgb4443Halves(value);
    const bool isOpaque = value & 0x8000;
    return {isOpaque ? opaque.blueGreen : translucent.blueGreen, isOpaque ? opaque.redAlpha : translucent.redAlpha};
}
