// Decoding of the GX texture formats: big-endian texels in blocks of 4 x 4,
// 8 x 4 or 8 x 8, turned into rows of 32-bit A8R8G8B8 pixels.
#pragma once

#include <cstdint>

namespace TexFormat {
enum : uint32_t {
    I4 = 0,
    I8 = 1,
    IA4 = 2,
    IA8 = 3,
    RGB565 = 4,
    RGB5A3 = 5,
    RGBA8 = 6,
    C4 = 8,
    C8 = 9,
    C14X2 = 10,
    CMPR = 14,
};
}  // namespace TexFormat

// How the 16-bit palette entries of C4, C8 and C14X2 are read.
namespace PaletteFormat {
enum : uint32_t {
    IA8 = 0,
    RGB565 = 1,
    RGB5A3 = 2,
    // Any other value: every texel is opaque magenta.
};
}  // namespace PaletteFormat

// The largest GX texture; the decode buffer holds this many pixels squared.
constexpr uint32_t kMaxTextureSize = 1024;

// Texels per block across and down; 8 and 8 for numbers that are no format.
uint32_t TextureBlockWidth(uint32_t format);
uint32_t TextureBlockHeight(uint32_t format);

// Bytes of texel data that a texture of this padded width and height takes in
// emulated memory (whole blocks); 0 for numbers that are no format.
uint32_t TextureDataSize(uint32_t format, uint32_t paddedWidth, uint32_t height);

// Decodes whole blocks from source into destination, a row pitch of
// paddedWidth pixels; rows up to the next multiple of the block height are
// written too. paddedWidth must be a multiple of TextureBlockWidth, and both
// sizes 1 to kMaxTextureSize; otherwise, and for numbers that are no format,
// nothing is written. The palette (C4, C8, C14X2) starts paletteOffset bytes
// into palette memory. The UseMMX setting selects the SIMD decoders, whose
// pixels are the same. Returns the Direct3D format of the pixels:
// FMT_A8R8G8B8, or FMT_UNKNOWN when nothing was decoded.
uint32_t DecodeTexture(uint32_t* destination, const uint8_t* source, uint32_t paddedWidth, uint32_t height,
                       uint32_t format, uint32_t paletteOffset, uint32_t paletteFormat);

// The sets of decoders that DecodeTexture chooses from, the AVX2 ones where
// the processor has AVX2: without UseMMX the plain ones, portable code, of
// which PlainAvx2 swaps the few that fall short of the write rate for their
// AVX2 decoders; with UseMMX the SIMD ones, SSE2 or AVX2. A format without
// an AVX2 decoder keeps its plain or SSE2 one in the AVX2 sets.
enum class DecoderSet { Plain, PlainAvx2, Sse2, Avx2 };

// Whether this processor (and its operating system) runs the set.
bool ProcessorRunsDecoderSet(DecoderSet set);

// The set that DecodeTexture takes with UseMMX off or on.
DecoderSet DecoderSetFor(bool useMmx);

// DecodeTexture with the decoders of a set that the processor runs.
uint32_t DecodeTextureWith(DecoderSet set, uint32_t* destination, const uint8_t* source, uint32_t paddedWidth,
                           uint32_t height, uint32_t format, uint32_t paletteOffset, uint32_t paletteFormat);
