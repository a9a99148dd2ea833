// C4, C8 and C14X2: texels that index a palette in palette memory. The
// entries that a texture can reach are converted to pixels once, before its
// texels are looked up.
#include "textures/BlockDecoding.h"
#include "textures/SimdPixels.h"
#include "textures/TexelConversion.h"
#include "textures/TextureDecoder.h"
#include "textures/TlutMemory.h"

#include <cstring>

namespace {

constexpr uint32_t kMaxPaletteEntries = 1 << 14;
constexpr uint32_t kMagenta = 0xFFFF00FF;

uint32_t palettePixels[kMaxPaletteEntries];

uint16_t EntryAt(uint32_t paletteOffset, uint32_t entry)
{
    const uint32_t byte = (paletteOffset + 2 * entry) & (kTlutMemorySize - 1);
    return uint16_t(tlutMemory[byte] << 8 | tlutMemory[(byte + 1) & (kTlutMemorySize - 1)]);
}

void LookUpEntries(uint32_t paletteOffset, uint32_t entryCount, const uint32_t* pixelOf)
{
    for (uint32_t entry = 0; entry < entryCount; ++entry)
        palettePixels[entry] = pixelOf[EntryAt(paletteOffset, entry)];
}

}  // namespace

const uint32_t* LoadPalettePixels(uint32_t paletteOffset, uint32_t paletteFormat, uint32_t entryCount)
{
    switch (paletteFormat) {
    case PaletteFormat::IA8:
        for (uint32_t entry = 0; entry < entryCount; ++entry)
            palettePixels[entry] = Ia8Pixel(EntryAt(paletteOffset, entry));
        break;
    case PaletteFormat::RGB565:
        LookUpEntries(paletteOffset, entryCount, Rgb565Pixels());
        break;
    case PaletteFormat::RGB5A3:
        LookUpEntries(paletteOffset, entryCount, Rgb5a3Pixels());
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
// once per texture, turns a byte into one 64-bit store.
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

// A row's eight indices are read at once and taken apart in a register,
// which leaves the loads to the palette look-ups.
void DecodeC8(const DecodeJob& job)
{
    const uint32_t* palette = job.palette;
    ForEachBlock(kBlock8x4, job, [palette](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        for (uint32_t row = 0; row < 4; ++row, pixels += pitch, source += 8) {
            uint64_t indices;
            std::memcpy(&indices, source, 8);
            for (uint32_t x = 0; x < 8; ++x, indices >>= 8)
                pixels[x] = palette[indices & 0xFF];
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

// Big-endian 16 bits whose low 14 are the index.
void DecodeC14x2(const DecodeJob& job)
{
    const uint32_t* palette = job.palette;
    ForEachBlock(kBlock4x4, job, [palette](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        for (uint32_t row = 0; row < 4; ++row, pixels += pitch, source += 8) {
            pixels[0] = palette[ReadBigEndian16(source) & 0x3FFF];
            pixels[1] = palette[ReadBigEndian16(source + 2) & 0x3FFF];
            pixels[2] = palette[ReadBigEndian16(source + 4) & 0x3FFF];
            pixels[3] = palette[ReadBigEndian16(source + 6) & 0x3FFF];
        }
    });
}

// SSE2: as for C8, a row's four look-ups leave in one store. What bounds
// this decoder is rather its palette, whose 64 KiB of pixels miss the
// first-level cache for indices that jump about.
void DecodeC14x2Simd(const DecodeJob& job)
{
    const uint32_t* palette = job.palette;
    ForEachBlock(kBlock4x4, job, [palette](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        for (uint32_t row = 0; row < 4; ++row, pixels += pitch, source += 8)
            StorePixels(pixels, GatherPixels(palette, ReadBigEndian16(source) & 0x3FFF,
                                             ReadBigEndian16(source + 2) & 0x3FFF,
                                             ReadBigEndian16(source + 4) & 0x3FFF,
                                             ReadBigEndian16(source + 6) & 0x3FFF));
    });
}
