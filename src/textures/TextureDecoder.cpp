// The table of GX texture formats and the choice of decoder.
#include "textures/TextureDecoder.h"

#include "config/Settings.h"
#include "platform/GfxTypes.h"
#include "textures/BlockDecoding.h"

namespace {

struct FormatEntry {
    const BlockShape* shape;  // null: the number is no format
    FormatDecoder plain;
    FormatDecoder simd;
    uint32_t paletteEntries;  // how many palette entries the texels can index
};

// Where SIMD does not pay (palette look-ups) both paths are the same.
const FormatEntry kFormats[16] = {
    {&kBlock8x8, DecodeI4, DecodeI4Simd, 0},
    {&kBlock8x4, DecodeI8, DecodeI8Simd, 0},
    {&kBlock8x4, DecodeIa4, DecodeIa4Simd, 0},
    {&kBlock4x4, DecodeIa8, DecodeIa8Simd, 0},
    {&kBlock4x4, DecodeRgb565, DecodeRgb565Simd, 0},
    {&kBlock4x4, DecodeRgb5a3, DecodeRgb5a3Simd, 0},
    {&kBlockRgba8, DecodeRgba8, DecodeRgba8Simd, 0},
    {},
    {&kBlock8x8, DecodeC4, DecodeC4, 1 << 4},
    {&kBlock8x4, DecodeC8, DecodeC8, 1 << 8},
    {&kBlock4x4, DecodeC14x2, DecodeC14x2, 1 << 14},
    {},
    {},
    {},
    {&kBlock8x8, DecodeCmpr, DecodeCmprSimd, 0},
    {},
};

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

uint32_t DecodeTexture(uint32_t* destination, const uint8_t* source, uint32_t paddedWidth, uint32_t height,
                       uint32_t format, uint32_t paletteOffset, uint32_t paletteFormat)
{
    const FormatEntry* entry = FindFormat(format);
    if (!entry || paddedWidth == 0 || paddedWidth > kMaxTextureSize || paddedWidth % entry->shape->width != 0 ||
        height == 0 || height > kMaxTextureSize)
        return gfx::FMT_UNKNOWN;
    DecodeJob job{destination, source, paddedWidth, height, nullptr};
    if (entry->paletteEntries)
        job.palette = LoadPalettePixels(paletteOffset, paletteFormat, entry->paletteEntries);
    (settings.UseMMX ? entry->simd : entry->plain)(job);
    return gfx::FMT_A8R8G8B8;
}
