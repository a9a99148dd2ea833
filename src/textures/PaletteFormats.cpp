// C4, C8 and C14X2: texels that index a palette in palette memory. The
// entries that a texture can reach are converted to pixels once, before its
// texels are looked up.
#include "textures/BlockDecoding.h"
#include "textures/SimdPixels.h"
#include "textures/TexelConversion.h"
#include "textures/TextureDecoder.h"
#include "textures/TlutMemory.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kMaxPaletteEntries = 1 << 14;
constexpr uint32_t kMagenta = 0xFFFF00FF;

uint32_t palettePixels[kMaxPaletteEntries];
uint8_t paletteBytes[2 * kMaxPaletteEntries];

// The entries' bytes in order, from palette memory, which wraps at its end.
void CopyEntryBytes(uint32_t paletteOffset, uint32_t entryCount)
{
    const uint32_t first = paletteOffset & (kTlutMemorySize - 1), size = 2 * entryCount;
    const uint32_t beforeTheEnd = std::min(size, kTlutMemorySize - first);
    std::memcpy(paletteBytes, tlutMemory + first, beforeTheEnd);
    std::memcpy(paletteBytes + beforeTheEnd, tlutMemory, size - beforeTheEnd);
}

// One loop over the entries in arithmetic, which the compiler vectorises.
template <PixelHalves (*toHalves)(uint16_t)>
void ConvertEntries(uint32_t entryCount)
{
    for (uint32_t entry = 0; entry < entryCount; ++entry) {
        const PixelHalves pixel = toHalves(ReadBigEndian16(paletteBytes + 2 * entry));
        palettePixels[entry] = uint32_t(pixel.redAlpha) << 16 | pixel.blueGreen;
    }
}

}  // namespace

const uint32_t* LoadPalettePixels(uint32_t paletteOffset, uint32_t paletteFormat, uint32_t entryCount)
{
    CopyEntryBytes(paletteOffset, entryCount);
    switch (paletteFormat) {
    case PaletteFormat::IA8:
        ConvertEntries<Ia8Halves>(entryCount);
        break;
    case PaletteFormat::RGB565:
        ConvertEntries<Rgb565Halves>(entryCount);
        break;
    case PaletteFormat::RGB5A3:
        ConvertEntries<Rgb5a3Halves>(entryCount);
        break;
    default:
        for (uint32_t entry = 0; entry < entryCount; ++entry)
            palettePixels[entry] = kMagenta;
        break;
    }
    return palettePixels;
}

// 8 x 8 blocks of 4-bit indices, the high nibble the left texel. Each index
// byte is two texels: a table of the pixel pairs of all 256 bytes, made
// once per texture, turns a byte into one 64-bit store. One decoder for all
// sets: nothing is left for SIMD to do.
void DecodeC4(const DecodeJob& job)
{
    uint64_t pairs[256];
    for (uint32_t byte = 0; byte < 256; ++byte)
        pairs[byte] = job.palette[byte >> 4] | uint64_t(job.palette[byte & 0xF]) << 32;
    ForEachBlock(kBlock8x8, job, [&pairs](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        for (uint32_t row = 0; row < 8; ++row, pixels += pitch, source += 4)
            for (uint32_t x = 0; x < 4; ++x)
                std::memcpy(pixels + 2 * x, &pairs[source[x]], 8);
    });
}

// A row's indices are read four at a time and taken apart in a register,
// which leaves the loads to the palette look-ups. Four, not eight: on the
// 32-bit build a 64-bit shift takes a pair of instructions.
void DecodeC8(const DecodeJob& job)
{
    const uint32_t* palette = job.palette;
    ForEachBlock(kBlock8x4, job, [palette](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        for (uint32_t row = 0; row < 4; ++row, pixels += pitch, source += 8) {
            for (uint32_t half = 0; half < 2; ++half) {
                uint32_t indices;
                std::memcpy(&indices, source + 4 * half, 4);
                for (uint32_t x = 0; x < 4; ++x, indices >>= 8)
                    pixels[4 * half + x] = palette[indices & 0xFF];
            }
        }
    });
}

// SSE2: the pixels of four look-ups go together into a register and out in
// one store, where the plain loop stores each.
void DecodeC8Simd(const DecodeJob& job)
{
    const uint32_t* palette = job.palette;
    ForEachBlock(kBlock8x4, job, [palette](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        for (uint32_t row = 0; row < 4; ++row, pixels += pitch, source += 8) {
            uint64_t indices;
            std::memcpy(&indices, source, 8);
            for (uint32_t half = 0; half < 2; ++half, indices >>= 32)
                StorePixels(pixels + 4 * half, GatherPixels(palette, indices & 0xFF, (indices >> 8) & 0xFF,
                                                            (indices >> 16) & 0xFF, (indices >> 24) & 0xFF));
        }
    });
}

// The indices of a row of four C14X2 texels: big-endian 16 bits each, whose
// low 14 are the index. Two texels are read at once and taken apart in a
// 32-bit register, as for C8.
struct C14x2Row {
    uint32_t index[4];
};

inline C14x2Row RowIndices(const uint8_t* source)
{
    C14x2Row row;
    for (uint32_t pair = 0; pair < 2; ++pair, source += 4) {
        const uint32_t texels = uint32_t(source[0]) << 24 | source[1] << 16 | source[2] << 8 | source[3];
        row.index[2 * pair] = (texels >> 16) & 0x3FFF;
        row.index[2 * pair + 1] = texels & 0x3FFF;
    }
    return row;
}

// One decoder for all sets: what bounds it is its palette, whose 64 KiB of
// pixels miss the first-level cache for indices that jump about, and
// neither SSE2 stores nor AVX2 gathers make up for that.
void DecodeC14x2(const DecodeJob& job)
{
    const uint32_t* palette = job.palette;
    ForEachBlock(kBlock4x4, job, [palette](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        for (uint32_t y = 0; y < 4; ++y, pixels += pitch, source += 8) {
            const C14x2Row row = RowIndices(source);
            for (uint32_t x = 0; x < 4; ++x)
                pixels[x] = palette[row.index[x]];
        }
    });
}
