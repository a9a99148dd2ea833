// I4, I8, IA4 and IA8: grey texels with or without their own alpha.
#include "plugin/ExpansionTables.h"
#include "textures/BlockDecoding.h"
#include "textures/SimdPixels.h"
#include "textures/TexelConversion.h"

namespace {

__m128i LowNibbles(__m128i bytes)
{
    return _mm_and_si128(bytes, _mm_set1_epi8(0x0F));
}

__m128i HighNibbles(__m128i bytes)
{
    return LowNibbles(_mm_srli_epi16(bytes, 4));
}

}  // namespace

// 8 x 8 blocks of 4 bits, the high nibble the left texel: C4 with a palette
// of the sixteen greys.
void DecodeI4(const DecodeJob& job)
{
    uint32_t greys[16];
    for (uint32_t intensity = 0; intensity < 16; ++intensity)
        greys[intensity] = Convert4To8[intensity] * 0x01010101u;
    DecodeJob indexed = job;
    indexed.palette = greys;
    DecodeC4(indexed);
}

void DecodeI4Simd(const DecodeJob& job)
{
    ForEachBlock(kBlock8x8, job, [](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        // Each 16 bytes are four rows; interleaving the nibbles puts the texels in order.
        for (uint32_t half = 0; half < 2; ++half, source += 16, pixels += 4 * pitch) {
            const __m128i bytes = LoadBytes(source);
            const __m128i high = HighNibbles(bytes), low = LowNibbles(bytes);
            StoreGreyRows(pixels, pixels + pitch, Expand4To8Bytes(_mm_unpacklo_epi8(high, low)));
            StoreGreyRows(pixels + 2 * pitch, pixels + 3 * pitch, Expand4To8Bytes(_mm_unpackhi_epi8(high, low)));
        }
    });
}

void DecodeI8(const DecodeJob& job)
{
    ForEachBlock(kBlock8x4, job, [](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        for (uint32_t row = 0; row < 4; ++row, pixels += pitch, source += 8)
            for (uint32_t x = 0; x < 8; ++x)
                pixels[x] = source[x] * 0x01010101u;
    });
}

void DecodeI8Simd(const DecodeJob& job)
{
    ForEachBlock(kBlock8x4, job, [](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        StoreGreyRows(pixels, pixels + pitch, LoadBytes(source));
        StoreGreyRows(pixels + 2 * pitch, pixels + 3 * pitch, LoadBytes(source + 16));
    });
}

// High nibble alpha, low nibble intensity: C8 with a palette of the 256
// texel values.
void DecodeIa4(const DecodeJob& job)
{
    uint32_t pixelOf[256];
    for (uint32_t texel = 0; texel < 256; ++texel)
        pixelOf[texel] = IntensityAlphaPixel(Convert4To8[texel & 0xF], Convert4To8[texel >> 4]);
    DecodeJob indexed = job;
    indexed.palette = pixelOf;
    DecodeC8(indexed);
}

// Each 8-texel row at once: both nibbles widened to bytes, then interleaved
// into blue, green, red and alpha.
void DecodeIa4Simd(const DecodeJob& job)
{
    ForEachBlock(kBlock8x4, job, [](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        for (uint32_t half = 0; half < 2; ++half, source += 16, pixels += 2 * pitch) {
            const __m128i bytes = LoadBytes(source);
            const __m128i alpha = Expand4To8Bytes(HighNibbles(bytes));
            const __m128i intensity = Expand4To8Bytes(LowNibbles(bytes));
            StorePixelHalves(pixels, pixels + 4, _mm_unpacklo_epi8(intensity, intensity),
                             _mm_unpacklo_epi8(intensity, alpha));
            StorePixelHalves(pixels + pitch, pixels + pitch + 4, _mm_unpackhi_epi8(intensity, intensity),
                             _mm_unpackhi_epi8(intensity, alpha));
        }
    });
}

// Two bytes: alpha first, then intensity.
void DecodeIa8(const DecodeJob& job)
{
    DecodeBlocksOf16BitTexels<Ia8Halves>(job);
}

void DecodeIa8Simd(const DecodeJob& job)
{
    ForEachBlock(kBlock4x4, job, [](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        for (uint32_t half = 0; half < 2; ++half, source += 16, pixels += 2 * pitch) {
            // Lanes of alpha | intensity << 8, as the bytes lie.
            const __m128i texels = LoadBytes(source);
            const __m128i intensity = _mm_srli_epi16(texels, 8);
            const __m128i blueGreen = _mm_or_si128(intensity, _mm_slli_epi16(intensity, 8));
            StorePixelHalves(pixels, pixels + pitch, blueGreen, SwapBytesInWords(texels));
        }
    });
}
