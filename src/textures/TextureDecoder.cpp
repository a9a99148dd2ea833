// The table of GX texture formats and the choice of decoder.
#include "textures/TextureDecoder.h"

#include "config/Settings.h"
#include "platform/Cpu.h"
#include "platform/GfxTypes.h"
#include "textures/BlockDecoding.h"

namespace {

struct FormatEntry {
    const BlockShape* shape;  // null: the number is no format
    FormatDecoder plain;
    FormatDecoder plainAvx2;  // null: the plain decoder serves the set
    FormatDecoder sse2;
    FormatDecoder avx2;       // null: the SSE2 decoder serves the AVX2 set
    uint32_t paletteEntries;  // how many palette entries the texels can index
};

// C4 and C14X2 have one decoder for all sets (PaletteFormats.cpp). The
// plain CMPR decoder serves the SSE2 set too: its vectorised colours of
// whole block rows leave SSE2 colours of one sub-block at a time behind.
// AVX2 decoders exist where SSE2 cannot keep up with the writes. Without
// UseMMX, processors with AVX2 take RGB5A3's: the plain loop, even compiled
// for AVX2, writes at only about half the rate of a memory copy.
const FormatEntry kFormats[16] = {
    {&kBlock8x8, DecodeI4, nullptr, DecodeI4Simd, nullptr, 0},
    {&kBlock8x4, DecodeI8, nullptr, DecodeI8Simd, nullptr, 0},
    {&kBlock8x4, DecodeIa4, nullptr, DecodeIa4Simd, nullptr, 0},
    {&kBlock4x4, DecodeIa8, nullptr, DecodeIa8Simd, nullptr, 0},
    {&kBlock4x4, DecodeRgb565, nullptr, DecodeRgb565Simd, nullptr, 0},
    {&kBlock4x4, DecodeRgb5a3, DecodeRgb5a3Avx2, DecodeRgb5a3Simd, DecodeRgb5a3Avx2, 0},
    {&kBlockRgba8, DecodeRgba8, nullptr, DecodeRgba8Simd, nullptr, 0},
    {},
    {&kBlock8x8, DecodeC4, nullptr, DecodeC4, nullptr, 1 << 4},
    {&kBlock8x4, DecodeC8, nullptr, DecodeC8Simd, nullptr, 1 << 8},
    {&kBlock4x4, DecodeC14x2, nullptr, DecodeC14x2, nullptr, 1 << 14},
    {},
    {},
    {},
    {&kBlock8x8, DecodeCmpr, nullptr, DecodeCmpr, DecodeCmprAvx2, 0},
    {},
};

FormatDecoder DecoderOf(const FormatEntry& entry, DecoderSet set)
{
    switch (set) {
    case DecoderSet::Plain:
        return entry.plain;
    case DecoderSet::PlainAvx2:
        return entry.plainAvx2 ? entry.plainAvx2 : entry.plain;
    case DecoderSet::Sse2:
        return entry.sse2;
    case DecoderSet::Avx2:
        break;
    }
    return entry.avx2 ? entry.avx2 : entry.sse2;
}

const FormatEntry* FindFormat(uint32_t format)
{
    if (format >= 16 || !kFormats[format].shape)
        return nullptr;
    return &kFormats[format];
}

}  // namespace

uint32_t TextureBlockWidth(uint32_t format)
{
    const FormatEntry* entry = FindFormat(format);
    return entry ? entry->shape->width : 8;
}

uint32_t TextureBlockHeight(uint32_t format)
{
    const FormatEntry* entry = FindFormat(format);
    return entry ? entry->shape->height : 8;
}

uint32_t TextureDataSize(uint32_t format, uint32_t paddedWidth, uint32_t height)
{
    const FormatEntry* entry = FindFormat(format);
    if (!entry)
        return 0;
    const BlockShape& shape = *entry->shape;
    const uint32_t blocksPerRow = paddedWidth / shape.width;
    const uint32_t blockRows = (height + shape.height - 1) / shape.height;
    return blocksPerRow * blockRows * shape.bytes;
}

bool ProcessorRunsDecoderSet(DecoderSet set)
{
    return (set != DecoderSet::Avx2 && set != DecoderSet::PlainAvx2) || platform::CpuRunsAvx2();
}

DecoderSet DecoderSetFor(bool useMmx)
{
    const bool avx2 = ProcessorRunsDecoderSet(DecoderSet::Avx2);
    if (!useMmx)
        return avx2 ? DecoderSet::PlainAvx2 : DecoderSet::Plain;
    return avx2 ? DecoderSet::Avx2 : DecoderSet::Sse2;
}

uint32_t DecodeTexture(uint32_t* destination, const uint8_t* source, uint32_t paddedWidth, uint32_t height,
                       uint32_t format, uint32_t paletteOffset, uint32_t paletteFormat)
{
    return DecodeTextureWith(DecoderSetFor(settings.UseMMX), destination, source, paddedWidth, height, format,
                             paletteOffset, paletteFormat);
}

uint32_t DecodeTextureWith(DecoderSet set, uint32_t* destination, const uint8_t* source, uint32_t paddedWidth,
                           uint32_t height, uint32_t format, uint32_t paletteOffset, uint32_t paletteFormat)
{
    const FormatEntry* entry = FindFormat(format);
    if (!entry || paddedWidth == 0 || paddedWidth > kMaxTextureSize || paddedWidth % entry->shape->width != 0 ||
        height == 0 || height > kMaxTextureSize)
        return gfx::FMT_UNKNOWN;
    DecodeJob job{destination, source, paddedWidth, height, nullptr};
    if (entry->paletteEntries)
        job.palette = LoadPalettePixels(paletteOffset, paletteFormat, entry->paletteEntries);
    DecoderOf(*entry, set)(job);
    return gfx::FMT_A8R8G8B8;
}
