// C4, C8 and C14X2: texels that index a palette in palette memory. The
// entries that a texture can reach are converted to pixels once, before its
// texels are looked up.
#include "textures/BlockDecoding.h"
#include "textures/TexelConversion.h"
#include "textures/TextureDecoder.h"
#include "textures/TlutMemory.h"

namespace {

constexpr uint32_t kMaxPaletteEntries = 1 << 14;
constexpr uint32_t kMagenta = 0xFFFF00FF;

uint32_t palettePixels[kMaxPaletteEntries];

template <typename Convert>
void ConvertEntries(uint32_t paletteOffset, uint32_t entryCount, Convert convert)
{
    for (uint32_t entry = 0; entry < entryCount; ++entry) {
        const uint32_t byte = (paletteOffset + 2 * entry) & (kTlutMemorySize - 1);
        const uint16_t value = uint16_t(tlutMemory[byte] << 8 | tlutMemory[(byte + 1) & (kTlutMemorySize - 1)]);
        palettePixels[entry] = convert(value);
    }
}

}  // namespace

const uint32_t* LoadPalettePixels(uint32_t paletteOffset, uint32_t paletteFormat, uint32_t entryCount)
{
    switch (paletteFormat) {
    case PaletteFormat::IA8:
        ConvertEntries(paletteOffset, entryCount, Ia8Pixel);
        break;
    case PaletteFormat::RGB565:
        ConvertEntries(paletteOffset, entryCount, Rgb565Pixel);
        break;
    case PaletteFormat::RGB5A3:
        ConvertEntries(paletteOffset, entryCount, Rgb5a3Pixel);
        break;
    default:
        for (uint32_t entry = 0; entry < entryCount; ++entry)
            palettePixels[entry] = kMagenta;
        break;
    }
    return palettePixels;
}

// The rows are written out texel by texel: the look-ups of a row are then
// independent of each other and of the loop, which the palette's size (up to
// 64 KiB) makes worth it.

// 8 x 8 blocks of 4-bit indices, the high nibble the left texel.
void DecodeC4(const DecodeJob& job)
{
    const uint32_t* palette = job.palette;
    ForEachBlock(kBlock8x8, job, [palette](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        for (uint32_t row = 0; row < 8; ++row, pixels += pitch, source += 4) {
            pixels[0] = palette[source[0] >> 4];
            pixels[1] = palette[source[0] & 0xF];
            pixels[2] = palette[source[1] >> 4];
            pixels[3] = palette[source[1] & 0xF];
            pixels[4] = palette[source[2] >> 4];
            pixels[5] = palette[source[2] & 0xF];
            pixels[6] = palette[source[3] >> 4];
            pixels[7] = palette[source[3] & 0xF];
        }
    });
}

void DecodeC8(const DecodeJob& job)
{
    const uint32_t* palette = job.palette;
    ForEachBlock(kBlock8x4, job, [palette](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        for (uint32_t row = 0; row < 4; ++row, pixels += pitch, source += 8) {
            pixels[0] = palette[source[0]];
            pixels[1] = palette[source[1]];
            pixels[2] = palette[source[2]];
            pixels[3] = palette[source[3]];
            pixels[4] = palette[source[4]];
            pixels[5] = palette[source[5]];
            pixels[6] = palette[source[6]];
            pixels[7] = palette[source[7]];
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
