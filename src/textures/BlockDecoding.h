// What the format decoders share: the block shapes, one decode job, the walk
// over the blocks of a texture, and the decoders of each family of formats.
// Only the texture decoders include this.
#pragma once

#include "textures/TexelConversion.h"

#include <cstdint>
#include <cstring>

struct BlockShape {
    uint32_t width;
    uint32_t height;
    uint32_t bytes;
};

constexpr BlockShape kBlock8x8{8, 8, 32};
constexpr BlockShape kBlock8x4{8, 4, 32};
constexpr BlockShape kBlock4x4{4, 4, 32};
constexpr BlockShape kBlockRgba8{4, 4, 64};

struct DecodeJob {
    uint32_t* destination;  // row pitch: paddedWidth pixels
    const uint8_t* source;
    uint32_t paddedWidth;
    uint32_t height;
    // Pixels of the palette entries for C4, C8 and C14X2, or of the texel
    // values for the plain I4 and IA4, which decode as C4 and C8.
    const uint32_t* palette;
};

// Calls decodeBlock(firstPixel, pitch, blockBytes) for every block: left to
// right across the padded width, then block rows down to the height rounded
// up, the source read in that order.
template <typename DecodeBlock>
inline void ForEachBlock(const BlockShape& shape, const DecodeJob& job, DecodeBlock decodeBlock)
{
    const uint32_t pitch = job.paddedWidth;
    const uint32_t blocksPerRow = pitch / shape.width;
    const uint32_t blockRows = (job.height + shape.height - 1) / shape.height;
    const uint8_t* source = job.source;
    for (uint32_t blockRow = 0; blockRow < blockRows; ++blockRow) {
        uint32_t* pixels = job.destination + blockRow * shape.height * pitch;
        for (uint32_t block = 0; block < blocksPerRow; ++block) {
            decodeBlock(pixels, pitch, source);
            pixels += shape.width;
            source += shape.bytes;
        }
    }
}

// The pixels of a 4 x 4 block as their 16-bit halves (TexelConversion.h),
// in texel order, each pixel's low half first, to its four rows. That is
// the order of a 32-bit pixel's halves in memory on the little-endian
// processors this runs on. Halves let the plain decoders' vectorised loops
// interleave them with 16-bit unpacks instead of widening both to 32 bits.
inline void StoreBlockHalves(uint32_t* pixels, uint32_t pitch, const uint16_t halves[32])
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel halves are stored low half first");
    for (uint32_t row = 0; row < 4; ++row, pixels += pitch)
        std::memcpy(pixels, halves + 8 * row, 4 * sizeof(uint32_t));
}

// A 4 x 4 block of big-endian 16-bit texels, each converted by
// toHalves(value) to its PixelHalves in one loop over the block's sixteen
// texels, which the compiler vectorises. The loop must reach the loop
// vectoriser whole: unrolled first, as a short body would be, it goes to
// the vectoriser of straight code, which leaves the byte swaps of the texels
// scalar.
template <PixelHalves (*toHalves)(uint16_t)>
inline void DecodeBlockOf16BitTexels(uint32_t* pixels, uint32_t pitch, const uint8_t* source)
{
    uint16_t halves[32];
#pragma GCC unroll 1
    for (uint32_t texel = 0; texel < 16; ++texel) {
        const PixelHalves pixel = toHalves(ReadBigEndian16(source + 2 * texel));
        halves[2 * texel] = pixel.blueGreen;
        halves[2 * texel + 1] = pixel.redAlpha;
    }
    StoreBlockHalves(pixels, pitch, halves);
}

template <PixelHalves (*toHalves)(uint16_t)>
inline void DecodeBlocksOf16BitTexels(const DecodeJob& job)
{
    ForEachBlock(kBlock4x4, job, [](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        DecodeBlockOf16BitTexels<toHalves>(pixels, pitch, source);
    });
}

using FormatDecoder = void (*)(const DecodeJob& job);

// Intensity formats (IntensityFormats.cpp).
void DecodeI4(const DecodeJob& job);
void DecodeI4Simd(const DecodeJob& job);
void DecodeI8(const DecodeJob& job);
void DecodeI8Simd(const DecodeJob& job);
void DecodeIa4(const DecodeJob& job);
void DecodeIa4Simd(const DecodeJob& job);
void DecodeIa8(const DecodeJob& job);
void DecodeIa8Simd(const DecodeJob& job);

// Direct colour formats (ColorFormats.cpp).
void DecodeRgb565(const DecodeJob& job);
void DecodeRgb565Simd(const DecodeJob& job);
void DecodeRgb5a3(const DecodeJob& job);
void DecodeRgb5a3Simd(const DecodeJob& job);
void DecodeRgb5a3Avx2(const DecodeJob& job);
void DecodeRgba8(const DecodeJob& job);
void DecodeRgba8Simd(const DecodeJob& job);

// Colour-indexed formats (PaletteFormats.cpp).
void DecodeC4(const DecodeJob& job);
void DecodeC8(const DecodeJob& job);
void DecodeC8Simd(const DecodeJob& job);
void DecodeC14x2(const DecodeJob& job);
// The pixels of the first entryCount palette entries at paletteOffset bytes
// into palette memory, which wraps at its end. Valid until the next call.
const uint32_t* LoadPalettePixels(uint32_t paletteOffset, uint32_t paletteFormat, uint32_t entryCount);

// Compressed format (CompressedFormat.cpp).
void DecodeCmpr(const DecodeJob& job);
void DecodeCmprAvx2(const DecodeJob& job);
